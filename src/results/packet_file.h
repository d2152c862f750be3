#pragma once
// Encrypted packet files (the packet store "guilib.dll" and outgoing "*.rep"
// files): a 32-bit little-endian length N, N encrypted bytes, then anything.
#include "results/packet_cipher.h"

#include <filesystem>
#include <string>

namespace vexlon::results {

// The decrypted N bytes. Raises PacketError when the file is shorter than its
// prefix says, and storage::EngineIoError when it cannot be read.
std::string ReadPacketFile(const std::filesystem::path& path, const PacketCipher& cipher);

// Writes N and the encrypted packet over the start of the file, keeping any
// older bytes after 4 + N; the whole file is replaced in one safe write.
void WritePacketFile(const std::filesystem::path& path, std::string_view plain,
                     const PacketCipher& cipher);

// A new packet store: four zero bytes, then 975,586 pseudo-random 32-bit
// little-endian values between 0 and 2,147,483,646.
constexpr size_t kPacketStoreFillerValues = 975586;
void CreatePacketStore(const std::filesystem::path& path);

} // namespace vexlon::results
