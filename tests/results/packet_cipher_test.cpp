/*
 * Tests the results packet cipher and the Ripemd256 digest that keys it. One test rebuilds the
 * expected ciphertext by hand with the library's Blowfish and a Ripemd256 key. The others check
 * several things: Encrypt and Decrypt keep the length and undo each other, and every call starts
 * from the same state. An Encoder or Decoder fed piece by piece must match one call on the whole
 * buffer. FromPassPhrase must key the cipher from the phrase's Windows-1251 bytes.
 */
#include "results/packet_cipher.h"
#include "results/results_settings.h"

#include <cryptopp/blowfish.h>
#include <gtest/gtest.h>

#include <string>

using namespace vexlon::results;

namespace {

// Views the string's characters as bytes without copying, so the span is only valid while s lives.
std::span<const uint8_t> bytesOf(const std::string& s) {
    return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Lowercase hex, high nibble first: byte 0x3c gives "3c".
std::string hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Deterministic bytes that vary, i*31+7 cut to 8 bits: 7, 38, 69, and so on; i=9 gives 286 mod 256
// = 30.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + 7);
    return v;
}

} // namespace

TEST(Ripemd256, PublishedTestVectors) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
        {"a", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
        {"abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
        {"message digest", "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
        {"abcdefghijklmnopqrstuvwxyz", "649d3034751ea216776bf9a18acc81bc7896118a5197968782dd1fd97d8d5133"},
        {std::string(1000000, 'a'), "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978"},
    };
    // Only the first 20 characters of the message go into the failure text, which keeps the
    // million-byte case readable.
    for (const auto& c : cases) EXPECT_EQ(hex(Ripemd256(bytesOf(c.message))), c.digest) << c.message.substr(0, 20);
}

// The feedback chaining written out block by block from the cipher's rules,
// on the library's Blowfish alone.
TEST(PacketCipher, FollowsTheFeedbackChaining) {
    std::string phrase = "key";
    auto key = Ripemd256(bytesOf(phrase));
    CryptoPP::Blowfish::Encryption e;
    e.SetKey(key.data(), key.size());
    uint8_t f[8], ones[8];
    std::fill(std::begin(ones), std::end(ones), 0xFF);
    // The chaining value starts as the encryption of an all-ones block, keyed with the digest of
    // the phrase.
    e.ProcessBlock(ones, f);

    auto plain = pattern(19); // two full blocks and three bytes
    std::vector<uint8_t> expected(19);
    // Each full block is the block encryption of plaintext XOR chaining value. The chaining value
    // is then XORed with that ciphertext block.
    for (int b = 0; b < 2; ++b) {
        uint8_t x[8];
        for (int i = 0; i < 8; ++i) x[i] = plain[b * 8 + i] ^ f[i];
        e.ProcessBlock(x, &expected[b * 8]);
        for (int i = 0; i < 8; ++i) f[i] ^= expected[b * 8 + i];
    }
    uint8_t mask[8];
    // A trailing partial block is not block-encrypted. Its bytes are XORed with the encryption of
    // the current chaining value, so 19 bytes stay 19.
    e.ProcessBlock(f, mask);
    for (int i = 0; i < 3; ++i) expected[16 + i] = plain[16 + i] ^ mask[i];

    PacketCipher cipher(bytesOf(phrase));
    EXPECT_EQ(cipher.Encrypt(plain), expected);
    EXPECT_EQ(cipher.Decrypt(expected), plain);
}

TEST(PacketCipher, RoundTripKeepsLengthAndRestartsEachTime) {
    PacketCipher cipher = PacketCipher::FromPassPhrase(kDefaultPassPhrase);
    // Sizes around the 8-byte block and 4096 boundaries, plus zero, which must come back empty.
    for (size_t n : {0u, 1u, 7u, 8u, 13u, 4095u, 4096u, 4097u, 10003u}) {
        auto plain = pattern(n);
        auto coded = cipher.Encrypt(plain);
        EXPECT_EQ(coded.size(), n);
        EXPECT_EQ(cipher.Encrypt(plain), coded) << n; // same content, same bytes
        EXPECT_EQ(cipher.Decrypt(coded), plain) << n;
        // The output is required to differ from the input only when there is at least one full
        // block.
        if (n >= 8) {
            EXPECT_NE(coded, plain) << n;
        }
    }
}

TEST(PacketCipher, ChunkedCodingEqualsCodingAtOnce) {
    PacketCipher cipher = PacketCipher::FromPassPhrase(kDefaultPassPhrase);
    auto plain = pattern(3 * 4096 + 1005);
    auto whole = cipher.Encrypt(plain);
    // Every piece size is a multiple of 8, so only the last piece ends mid-block: 3*4096+1005 =
    // 13293 bytes leaves a 5-byte tail. Process rewrites the span in place, and the Encoder or
    // Decoder carries the chaining value between calls.
    for (size_t piece : {8u, 24u, 4096u}) {
        auto coded = plain;
        auto encoder = cipher.Encoder();
        for (size_t at = 0; at < coded.size(); at += piece)
            encoder.Process(std::span(coded.data() + at, std::min(piece, coded.size() - at)));
        EXPECT_EQ(coded, whole) << piece;
        auto decoder = cipher.Decoder();
        for (size_t at = 0; at < coded.size(); at += piece)
            decoder.Process(std::span(coded.data() + at, std::min(piece, coded.size() - at)));
        EXPECT_EQ(coded, plain) << piece;
    }
}

TEST(PacketCipher, PassPhraseIsTakenAsWindows1251Bytes) {
    // The default phrase is 63 characters, each one byte in Windows-1251.
    std::string cp1251 = "VEXLON Scramble keyphrase. \xDD\xF2\xEE \xEF\xF0\xEE\xF1\xF2\xEE "
                         "\xF1\xF2\xF0\xEE\xEA\xE0 \xE4\xEB\xFF \xF8\xE8\xF4\xF0\xE0 \xE1\xE0\xE7\xFB \xEE\xEA.";
    ASSERT_EQ(cp1251.size(), 63u);
    auto plain = pattern(100);
    // Both sides must give the same bytes, so FromPassPhrase feeds the cipher the phrase's
    // Windows-1251 encoding rather than its UTF-8 form.
    EXPECT_EQ(PacketCipher::FromPassPhrase(kDefaultPassPhrase).Encrypt(plain), PacketCipher(bytesOf(cp1251)).Encrypt(plain));
    EXPECT_NE(PacketCipher::FromPassPhrase("another phrase").Encrypt(plain), PacketCipher(bytesOf(cp1251)).Encrypt(plain));
}
