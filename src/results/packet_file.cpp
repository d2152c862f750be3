/*
 * Stores an encrypted packet in a file behind a four-byte little-endian length and reads it back
 * through the same PacketCipher. It also creates a fresh packet store whose zero length announces
 * an empty packet, followed by random filler.
 */
#include "results/packet_file.h"

#include "results/client_table.h"
#include "storage/safe_file.h"

#include <random>

namespace vexlon::results {

namespace {
uint32_t readLength(const std::vector<uint8_t>& bytes) {
    // Little-endian: the bytes 10 00 00 00 give 16. Callers must first make sure four bytes exist.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
void putLength(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
} // namespace

std::string ReadPacketFile(const std::filesystem::path& path, const PacketCipher& cipher) {
    std::vector<uint8_t> bytes = storage::ReadWholeFile(path);
    if (bytes.size() < 4) throw PacketError("packet file shorter than its length prefix");
    uint32_t n = readLength(bytes);
    // The earlier size check keeps bytes.size() - 4 from wrapping around; any bytes after 4 + n
    // are ignored.
    if (n > bytes.size() - 4) throw PacketError("packet file shorter than the packet it announces");
    auto plain = cipher.Decrypt(std::span(bytes.data() + 4, n));
    return std::string(plain.begin(), plain.end());
}

void WritePacketFile(const std::filesystem::path& path, std::string_view plain, const PacketCipher& cipher) {
    if (plain.size() > UINT32_MAX) throw PacketError("packet too large");
    std::vector<uint8_t> bytes;
    std::error_code ec;
    // An error from exists counts as a missing file, so the packet goes into a new, empty buffer.
    if (std::filesystem::exists(path, ec)) bytes = storage::ReadWholeFile(path);
    // Older bytes past the new packet stay as they were.
    if (bytes.size() < 4 + plain.size()) bytes.resize(4 + plain.size());
    putLength(bytes, 0, static_cast<uint32_t>(plain.size()));
    auto coded = cipher.Encrypt(std::span(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
    std::copy(coded.begin(), coded.end(), bytes.begin() + 4);
    storage::WriteWholeFile(path, bytes);
}

void CreatePacketStore(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes(4 + 4 * kPacketStoreFillerValues, 0);
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<uint32_t> value(0, 2147483646u);
    // The prefix stays zero, so ReadPacketFile on a new store returns an empty string.
    for (size_t i = 0; i < kPacketStoreFillerValues; ++i) putLength(bytes, 4 + 4 * i, value(random));
    storage::WriteWholeFile(path, bytes);
}

} // namespace vexlon::results
