/*
 * Hashes the key bytes with RIPEMD-256 into a 32-byte Blowfish key, then codes content in 8-byte
 * blocks chained through a feedback block. The feedback starts as the encryption of eight 0xFF
 * bytes. A Stream holds the running feedback and borrows the cipher's keyed Blowfish objects, so
 * the PacketCipher must outlive every Stream it hands out. Encrypt and Decrypt copy the input and
 * run a fresh Stream over it in 4096-byte chunks. A trailing piece shorter than 8 bytes is masked
 * instead of block-coded, so the output is exactly as long as the input.
 */
#include "results/packet_cipher.h"

#include "storage/codepage.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/ripemd.h>

#include <stdexcept>

namespace vexlon::results {

std::array<uint8_t, 32> Ripemd256(std::span<const uint8_t> bytes) {
    std::array<uint8_t, 32> digest{};
    CryptoPP::RIPEMD256 hash;
    hash.CalculateDigest(digest.data(), bytes.data(), bytes.size());
    return digest;
}

struct PacketCipher::Impl {
    CryptoPP::Blowfish::Encryption encryption;
    CryptoPP::Blowfish::Decryption decryption;
    std::array<uint8_t, 8> start{};
};

PacketCipher::PacketCipher(std::span<const uint8_t> keyBytes) : impl_(std::make_unique<Impl>()) {
    auto key = Ripemd256(keyBytes);
    impl_->encryption.SetKey(key.data(), key.size());
    impl_->decryption.SetKey(key.data(), key.size());
    std::array<uint8_t, 8> ones;
    ones.fill(0xFF);
    // The starting block depends only on the key, so every Stream of one cipher begins from the
    // same feedback.
    impl_->encryption.ProcessBlock(ones.data(), impl_->start.data());
}

PacketCipher PacketCipher::FromPassPhrase(std::string_view utf8) {
    std::string bytes = storage::Utf8ToCp1251(utf8);
    return PacketCipher(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

PacketCipher::~PacketCipher() = default;
PacketCipher::PacketCipher(PacketCipher&&) noexcept = default;
PacketCipher& PacketCipher::operator=(PacketCipher&&) noexcept = default;

PacketCipher::Stream::Stream(const PacketCipher& cipher, bool encrypt)
    : cipher_(&cipher), encrypt_(encrypt), feedback_(cipher.impl_->start) {}

void PacketCipher::Stream::Process(std::span<uint8_t> bytes) {
    if (ended_ && !bytes.empty())
        throw std::logic_error("packet coding went on after a partial block");
    const Impl& c = *cipher_->impl_;
    size_t full = bytes.size() / 8 * 8;
    std::array<uint8_t, 8> block;
    for (size_t at = 0; at < full; at += 8) {
        uint8_t* b = bytes.data() + at;
        if (encrypt_) {
            // Encrypting XORs the plain block with the feedback, then updates the feedback by XOR
            // with the resulting ciphertext; the decrypting branch applies the same update.
            for (int i = 0; i < 8; ++i) block[i] = b[i] ^ feedback_[i];
            c.encryption.ProcessBlock(block.data(), b);
            for (int i = 0; i < 8; ++i) feedback_[i] ^= b[i];
        } else {
            c.decryption.ProcessBlock(b, block.data());
            for (int i = 0; i < 8; ++i) {
                // The ciphertext byte is saved before b[i] is overwritten, because the feedback
                // must be updated from ciphertext exactly as on the encrypting side.
                uint8_t cipherByte = b[i];
                b[i] = block[i] ^ feedback_[i];
                feedback_[i] ^= cipherByte;
            }
        }
    }
    if (size_t rest = bytes.size() - full) {
        // The last few bytes are masked with the encrypted feedback, so the
        // coded content stays as long as the plain one.
        c.encryption.ProcessBlock(feedback_.data(), block.data());
        for (size_t i = 0; i < rest; ++i) bytes[full + i] ^= block[i];
        // After a partial block the two sides no longer share a usable feedback, so any later
        // non-empty piece is refused.
        ended_ = true;
    }
}

namespace {
std::vector<uint8_t> codeInChunks(PacketCipher::Stream stream, std::span<const uint8_t> in) {
    std::vector<uint8_t> out(in.begin(), in.end());
    // kChunkSize is a multiple of 8, so only the final chunk can be partial, as Process requires;
    // 4100 bytes give one 4096-byte chunk, then 4 masked bytes.
    for (size_t at = 0; at < out.size(); at += PacketCipher::kChunkSize) {
        size_t n = std::min(PacketCipher::kChunkSize, out.size() - at);
        stream.Process(std::span(out.data() + at, n));
    }
    return out;
}
} // namespace

std::vector<uint8_t> PacketCipher::Encrypt(std::span<const uint8_t> plain) const {
    return codeInChunks(Encoder(), plain);
}

std::vector<uint8_t> PacketCipher::Decrypt(std::span<const uint8_t> cipher) const {
    return codeInChunks(Decoder(), cipher);
}

} // namespace vexlon::results
