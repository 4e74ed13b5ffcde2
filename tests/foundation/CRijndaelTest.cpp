#include "foundation/CRijndael.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Unhex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const std::string& bytes)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s.push_back(d[c >> 4]);
        s.push_back(d[c & 15]);
    }
    return s;
}

std::string ThrownText(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// A byte-at-a-time Rijndael written straight from the cipher's description
// (state as rows x columns, S-box from exponent and logarithm tables), used to
// check the table-driven class on the block sizes without published vectors.
class ReferenceRijndael {
public:
    ReferenceRijndael(const std::string& key, int blockBytes)
        : nb_(blockBytes / 4), nk_(static_cast<int>(key.size()) / 4), nr_(std::max(nb_, nk_) + 6)
    {
        std::uint8_t exp[256], log[256] = {};
        std::uint8_t x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = x;
            log[x] = static_cast<std::uint8_t>(i);
            x = static_cast<std::uint8_t>(x ^ Xt(x)); // times 3, a generator
        }
        for (int v = 0; v < 256; ++v) {
            std::uint8_t inv = v ? exp[(255 - log[v]) % 255] : 0;
            std::uint8_t s = inv;
            for (int k = 1; k < 5; ++k)
                s ^= static_cast<std::uint8_t>((inv << k) | (inv >> (8 - k)));
            sbox_[v] = s ^ 0x63;
        }
        std::vector<std::array<std::uint8_t, 4>> w(static_cast<std::size_t>(nb_ * (nr_ + 1)));
        for (int i = 0; i < nk_; ++i)
            for (int j = 0; j < 4; ++j)
                w[i][j] = static_cast<std::uint8_t>(key[4 * i + j]);
        std::uint8_t rc = 1;
        for (std::size_t i = static_cast<std::size_t>(nk_); i < w.size(); ++i) {
            auto t = w[i - 1];
            if (i % nk_ == 0) {
                t = {static_cast<std::uint8_t>(sbox_[t[1]] ^ rc), sbox_[t[2]], sbox_[t[3]], sbox_[t[0]]};
                rc = Xt(rc);
            } else if (nk_ > 6 && i % nk_ == 4) {
                for (auto& b : t)
                    b = sbox_[b];
            }
            for (int j = 0; j < 4; ++j)
                w[i][j] = w[i - nk_][j] ^ t[j];
        }
        w_ = w;
    }

    std::string Encrypt(const std::string& in) const
    {
        std::vector<std::array<std::uint8_t, 4>> st(static_cast<std::size_t>(nb_));
        for (int c = 0; c < nb_; ++c)
            for (int r = 0; r < 4; ++r)
                st[c][r] = static_cast<std::uint8_t>(in[4 * c + r]);
        AddKey(st, 0);
        for (int round = 1; round <= nr_; ++round) {
            for (auto& col : st)
                for (auto& b : col)
                    b = sbox_[b];
            auto copy = st;
            const int shifts[3][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 3, 4}};
            for (int r = 1; r < 4; ++r)
                for (int c = 0; c < nb_; ++c)
                    st[c][r] = copy[(c + shifts[(nb_ - 4) / 2][r]) % nb_][r];
            if (round != nr_)
                for (auto& col : st) {
                    auto a = col;
                    for (int r = 0; r < 4; ++r)
                        col[r] = static_cast<std::uint8_t>(Xt(a[r]) ^ (Xt(a[(r + 1) % 4]) ^ a[(r + 1) % 4]) ^
                                                           a[(r + 2) % 4] ^ a[(r + 3) % 4]);
                }
            AddKey(st, round);
        }
        std::string out;
        for (auto& col : st)
            for (auto b : col)
                out.push_back(static_cast<char>(b));
        return out;
    }

private:
    static std::uint8_t Xt(std::uint8_t a) { return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0)); }
    void AddKey(std::vector<std::array<std::uint8_t, 4>>& st, int round) const
    {
        for (int c = 0; c < nb_; ++c)
            for (int r = 0; r < 4; ++r)
                st[c][r] ^= w_[static_cast<std::size_t>(round * nb_ + c)][r];
    }

    int nb_, nk_, nr_;
    std::uint8_t sbox_[256];
    std::vector<std::array<std::uint8_t, 4>> w_;
};

} // namespace

TEST(CRijndael, AesExampleVectorsBothDirections)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string key = Unhex(c.key);
        CRijndael aes;
        aes.InitKey(key.data(), nullptr, static_cast<int>(key.size()), 16);
        std::string out(16, '\0');
        aes.EncryptOneBlock(Unhex(c.plain).data(), out.data());
        EXPECT_EQ(ToHex(out), c.cipher);
        aes.DecryptOneBlock(Unhex(c.cipher).data(), out.data());
        EXPECT_EQ(ToHex(out), c.plain);
    }
}

TEST(CRijndael, RoundsFollowTheLargerOfKeyAndBlock)
{
    const int expected[3][3] = {{10, 12, 14}, {12, 12, 14}, {14, 14, 14}};
    const std::string key(32, 'k');
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 3; ++b) {
            CRijndael r;
            r.InitKey(key.data(), nullptr, 16 + 8 * k, 16 + 8 * b);
            EXPECT_EQ(r.GetRounds(), expected[k][b]) << "key " << 16 + 8 * k << " block " << 16 + 8 * b;
        }
}

TEST(CRijndael, EveryKeyAndBlockSizeMatchesTheByteWiseCipherAndRoundTrips)
{
    std::mt19937 rng(7);
    for (int keyLen : {16, 24, 32})
        for (int blockLen : {16, 24, 32}) {
            SCOPED_TRACE(testing::Message() << "key " << keyLen << " block " << blockLen);
            std::string key(static_cast<std::size_t>(keyLen), '\0'), plain(static_cast<std::size_t>(blockLen), '\0');
            for (auto& c : key)
                c = static_cast<char>(rng());
            for (auto& c : plain)
                c = static_cast<char>(rng());
            CRijndael r;
            r.InitKey(key.data(), nullptr, keyLen, blockLen);
            std::string cipher(plain.size(), '\0'), back(plain.size(), '\0');
            r.EncryptOneBlock(plain.data(), cipher.data());
            EXPECT_EQ(ToHex(cipher), ToHex(ReferenceRijndael(key, blockLen).Encrypt(plain)));
            r.DecryptOneBlock(cipher.data(), back.data());
            EXPECT_EQ(back, plain);
        }
}

TEST(CRijndael, ErrorTexts)
{
    const std::string key(32, 'k');
    const char block[32] = {};
    char out[64];
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] { CRijndael().InitKey(nullptr, nullptr, 20, 8); }, "Empty key"},
        {[&] { CRijndael().InitKey(key.data(), nullptr, 20, 16); }, "Incorrect key length"},
        {[&] { CRijndael().InitKey(key.data(), nullptr, 16, 8); }, "Incorrect block length"},
        {[&] { CRijndael().DecryptOneBlock(block, out); }, "Object not Initialized"},
        {[&] { CRijndael().EncryptOneBlock(block, out); }, "Object not Initialized"},
        {[&] { CRijndael().DecryptBuffer(block, out, 16); }, "Object not Initialized"},
        {[&] { CRijndael().EncryptBuffer(block, out, 16); }, "Object not Initialized"},
        {[&] {
             CRijndael r;
             r.InitKey(key.data());
             r.DecryptBuffer(block, out, 0);
         },
         "Data not multiple of Block Size"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownText(c.call), c.text);
}

TEST(CRijndael, EcbBuffersWithEqualBlocksAndPadding)
{
    for (int blockLen : {16, 24, 32}) {
        SCOPED_TRACE(blockLen);
        const std::string key = Unhex("000102030405060708090a0b0c0d0e0f");
        CRijndael r;
        r.InitKey(key.data(), nullptr, 16, blockLen);
        const auto bs = static_cast<std::size_t>(blockLen);

        // Three equal plain blocks give three equal cipher blocks (no chaining).
        const std::string plain = std::string(bs, 'A') + std::string(bs, 'A') + std::string(bs, 'A');
        const std::string cipher = r.EncryptBuffer(plain);
        ASSERT_EQ(cipher.size(), 3 * bs);
        EXPECT_EQ(cipher.substr(0, bs), cipher.substr(bs, bs));
        EXPECT_EQ(cipher.substr(0, bs), cipher.substr(2 * bs, bs));
        EXPECT_EQ(r.DecryptBuffer(cipher), plain);

        // A partial block is padded with zeros; deciphering keeps the padded length.
        const std::string twenty = "twenty bytes of text";
        const std::string padded = r.EncryptBuffer(twenty);
        ASSERT_EQ(padded.size(), (20 + bs - 1) / bs * bs);
        std::string expect = twenty;
        expect.resize(padded.size(), '\0');
        EXPECT_EQ(r.DecryptBuffer(padded), expect);
    }
}

TEST(CRijndael, TrailingPartialBlockIsDecipheredWithoutReadingPastTheBuffer)
{
    const std::string key = Unhex("2b7e151628aed2a6abf7158809cf4f3c");
    CRijndael r;
    r.InitKey(key.data());
    const std::string cipher = r.EncryptBuffer(std::string(32, 'x'));
    // A heap buffer of exactly 21 bytes: the sanitizer run catches a read past it.
    std::vector<char> in(cipher.begin(), cipher.begin() + 21);
    std::vector<char> out(21, '\0');
    EXPECT_EQ(r.DecryptBuffer(in.data(), out.data(), in.size()), 21u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 16), std::string(16, 'x'));
    // The tail block is deciphered with zeros after the 5 bytes: it is not plain
    // text, but exactly 5 bytes of it are written.
    CRijndael check;
    check.InitKey(key.data());
    char tail[16] = {}, plainTail[16];
    std::copy(cipher.begin() + 16, cipher.begin() + 21, tail);
    check.DecryptOneBlock(tail, plainTail);
    EXPECT_EQ(std::string(out.begin() + 16, out.end()), std::string(plainTail, 5));
}

TEST(CRijndael, IdentFileRoundTripWithTheFirstSixteenKeyBytes)
{
    const std::string text = "record id=3 name=maker";
    std::string sealed, opened;
    EncryptIdentFile(sealed, text, "KRV-TELAQUINO4857");
    EXPECT_EQ(sealed.size(), 32u);
    DecryptIdentFile(opened, sealed, "KRV-TELAQUINO485"); // the 17th character is not part of the key
    EXPECT_EQ(opened.size(), sealed.size());
    EXPECT_EQ(opened.substr(0, text.size()), text);
    EXPECT_EQ(opened.substr(text.size()), std::string(32 - text.size(), '\0'));
    EXPECT_EQ(ThrownText([&] { DecryptIdentFile(opened, sealed, ""); }), "Empty key");
    EXPECT_EQ(ThrownText([&] { DecryptIdentFile(opened, "", "KRV-TELAQUINO4857"); }),
              "Data not multiple of Block Size");
}
