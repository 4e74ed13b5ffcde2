#include "foundation/CryptClass2.h"
#include "foundation/SecretSettings.h"
#include "foundation/Sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Words(Snow2& c, int n)
{
    char buf[9];
    std::string s;
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%08X", c.NextWord());
        s += (i ? " " : "") + std::string(buf);
    }
    return s;
}

} // namespace

TEST(Snow2, PublishedKeystreamVectors)
{
    struct Case {
        int keyLen;
        std::uint8_t fill; // 0x80: first byte 0x80, rest 0
        std::uint32_t iv[4];
        const char* words;
    };
    const Case cases[] = {
        {16, 0x80, {0, 0, 0, 0}, "8D590AE9 A74A7D05 6DC9CA74 B72D1A45 99B0A083"},
        {16, 0xAA, {0, 0, 0, 0}, "E00982F5 25F02054 214992D8 706F2B20 DA585E5B"},
        {32, 0x80, {0, 0, 0, 0}, "0B5BCCE2 0323E28E 0FC20380 9C66AB73 CA35A680"},
        {32, 0xAA, {0, 0, 0, 0}, "D9CC22FD 861492D0 AE6F43FB 0F072012 078C5AEE"},
        {16, 0x80, {1, 2, 3, 4}, "D6403358 E0354A69 57F43FCE 44B4B13F F78E24C2"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> key(static_cast<std::size_t>(c.keyLen), c.fill == 0x80 ? 0 : c.fill);
        key[0] = c.fill;
        Snow2 s;
        s.SetKeyWords(key.data(), key.size(), c.iv[0], c.iv[1], c.iv[2], c.iv[3]);
        EXPECT_EQ(Words(s, 5), c.words) << c.keyLen << " " << int(c.fill);
    }
}

TEST(Snow2, KeystreamIsTheSameWhateverTheChunking)
{
    const std::uint8_t key[16] = {1, 2, 3};
    const std::uint8_t nonce[8] = {'9', '0', '6', '1', '4', '2', '7', '3'};
    std::vector<std::uint8_t> whole(203, 0), pieces(203, 0);
    Snow2 a, b;
    a.SetKeyNonce(key, 16, nonce);
    a.Apply(whole.data(), whole.size());
    b.SetKeyNonce(key, 16, nonce);
    std::size_t pos = 0;
    for (std::size_t len : {1u, 2u, 5u, 64u, 3u, 128u}) {
        b.Apply(pieces.data() + pos, len);
        pos += len;
    }
    EXPECT_EQ(whole, pieces);
    EXPECT_THROW(Snow2().NextWord(), std::runtime_error);
}

TEST(CryptClass2, FileVectorWithTheFixedKeyAndNonce)
{
    std::string out;
    ASSERT_EQ(CryptClass2::CryptData(out, "0123456789abcdef", "KRV-TELAQUINO4857"), 0);
    EXPECT_EQ(Sha256::ToHex(out), "5815cb4c457362287fc68357a74a7e45");
}

TEST(CryptClass2, KeyPreparationTable)
{
    struct Case {
        std::string key;
        std::string prepared;
    };
    const Case cases[] = {
        {"1234567", ""},
        {"12345678", "12345678        "},
        {"0123456789abcdef", "0123456789abcdef"},
        {"KRV-TELAQUINO4857", "KRV-TELAQUINO4857               "},
        {std::string(32, 'x'), std::string(32, 'x')},
        {std::string(32, 'x') + "tail", std::string(32, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CryptClass2::PrepareKey(c.key), c.prepared) << c.key;

    // A padded key and the same key with the blanks written out encipher alike;
    // a cut key and its first 32 bytes too.
    const std::string plain = "<xml>some object list</xml>";
    std::string a, b;
    CryptClass2::CryptData(a, plain, "KRV-TELAQUINO4857");
    CryptClass2::CryptData(b, plain, "KRV-TELAQUINO4857" + std::string(15, ' '));
    EXPECT_EQ(a, b);
    CryptClass2::CryptData(a, plain, std::string(32, 'x') + "tail");
    CryptClass2::CryptData(b, plain, std::string(32, 'x'));
    EXPECT_EQ(a, b);
}

TEST(CryptClass2, ShortKeyKeepsThePreviousKeyAndIsReported)
{
    CryptClass2 c;
    EXPECT_EQ(c.SetKey("1234567", "90614273"), -1);
    EXPECT_FALSE(c.IsKeyed());
    ASSERT_EQ(c.SetKey("VEXMORNMaker", "90614273"), 0);
    const std::uint32_t first = CryptClass2(c).NextWord();
    EXPECT_EQ(c.SetKey("short", "90614273"), -1);
    EXPECT_EQ(c.NextWord(), first); // still the previous key, position unchanged

    std::string out = "stale";
    EXPECT_EQ(c.Crypt(out, "data", "short"), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_THROW(CryptClass2().Crypt(out, "data", ""), std::runtime_error);
}

TEST(CryptClass2, SameOperationBothWaysAndDeterministic)
{
    std::string plain;
    for (int i = 0; i < 1000; ++i)
        plain.push_back(static_cast<char>(i * 7));
    std::string once, twice, again;
    CryptClass2::CryptData(once, plain, "VEXMORNMaker");
    EXPECT_EQ(once.size(), plain.size());
    EXPECT_NE(once, plain);
    CryptClass2::CryptData(twice, once, "VEXMORNMaker");
    EXPECT_EQ(twice, plain);
    CryptClass2::CryptData(again, plain, "VEXMORNMaker");
    EXPECT_EQ(again, once);
    CryptClass2::CryptData(again, plain, "VEXMORNOther");
    EXPECT_NE(again, once);
}

TEST(CryptClass2, ShortNonceIsFilledSoFilesDiffer)
{
    CryptClass2 a, b;
    ASSERT_EQ(a.SetKey("0123456789abcdef", "9061"), 0);
    ASSERT_EQ(b.SetKey("0123456789abcdef", "9061"), 0);
    // Eight random bytes collide with negligible probability.
    EXPECT_NE(std::make_pair(a.NextWord(), a.NextWord()), std::make_pair(b.NextWord(), b.NextWord()));
    CryptClass2 c, d;
    c.SetKey("0123456789abcdef", "90614273-extra");
    d.SetKey("0123456789abcdef", "90614273");
    EXPECT_EQ(c.NextWord(), d.NextWord());
}

TEST(CryptClass2, ThreadsConvertingAtOnceGetTheSingleThreadedResult)
{
    std::string plain(4096, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(i);
    const std::string keys[2] = {"KRV-TELAQUINO4857", "VEXMORNMaker"};
    std::string expected[2];
    for (int k = 0; k < 2; ++k)
        CryptClass2::CryptData(expected[k], plain, keys[k]);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                std::string out;
                CryptClass2::CryptData(out, plain, keys[t % 2]);
                wrong[t] += out != expected[t % 2];
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
