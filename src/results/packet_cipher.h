#pragma once
// The cipher of the packet store and outgoing packet files: Blowfish keyed
// with the RIPEMD-256 digest of the pass phrase, in feedback chaining that
// keeps the ciphertext exactly as long as the plain text.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexlon::results {

std::array<uint8_t, 32> Ripemd256(std::span<const uint8_t> bytes);

class PacketCipher {
public:
    // `keyBytes` are the pass phrase's Windows-1251 bytes.
    explicit PacketCipher(std::span<const uint8_t> keyBytes);
    // A pass phrase given as UTF-8 text.
    static PacketCipher FromPassPhrase(std::string_view utf8);
    ~PacketCipher();
    PacketCipher(PacketCipher&&) noexcept;
    PacketCipher& operator=(PacketCipher&&) noexcept;

    // One content coded at once; both start afresh from the starting block.
    std::vector<uint8_t> Encrypt(std::span<const uint8_t> plain) const;
    std::vector<uint8_t> Decrypt(std::span<const uint8_t> cipher) const;

    // Codes a content piece by piece, the feedback running on between pieces.
    // Every piece but the last must be a multiple of 8 bytes long.
    class Stream {
    public:
        void Process(std::span<uint8_t> bytes); // in place
    private:
        friend class PacketCipher;
        Stream(const PacketCipher& cipher, bool encrypt);
        const PacketCipher* cipher_;
        bool encrypt_;
        bool ended_ = false;
        std::array<uint8_t, 8> feedback_{};
    };
    Stream Encoder() const { return Stream(*this, true); }
    Stream Decoder() const { return Stream(*this, false); }

    static constexpr size_t kChunkSize = 4096;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vexlon::results
