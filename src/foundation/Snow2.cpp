#include "foundation/Snow2.h"

#include <array>
#include <cstring>

namespace {

using Table = std::array<std::uint32_t, 256>;

constexpr std::uint8_t MulPoly(std::uint8_t a, std::uint8_t b, std::uint8_t poly)
{
    std::uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = static_cast<std::uint8_t>((a & 0x80) ? ((a << 1) ^ poly) : (a << 1));
        b >>= 1;
    }
    return r;
}

// beta is a root of x^8 + x^7 + x^5 + x^3 + 1; alpha, a root of
// x^4 + beta^23 x^3 + beta^245 x^2 + beta^48 x + beta^239, defines the LFSR field.
constexpr std::uint8_t kBetaPoly = 0xA9;

constexpr std::uint8_t BetaPow(int n)
{
    std::uint8_t r = 1;
    for (int i = 0; i < n; ++i)
        r = MulPoly(r, 2, kBetaPoly);
    return r;
}

// The four powers are computed once per table, not once per entry: the
// tables then take a few thousand steps to build, well inside any compiler's
// constant-evaluation limit.
constexpr Table MakeTimesBetaPowers(int e0, int e1, int e2, int e3)
{
    const std::uint8_t p0 = BetaPow(e0), p1 = BetaPow(e1), p2 = BetaPow(e2), p3 = BetaPow(e3);
    Table t{};
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<std::uint8_t>(i);
        t[i] = (std::uint32_t(MulPoly(c, p0, kBetaPoly)) << 24) | (std::uint32_t(MulPoly(c, p1, kBetaPoly)) << 16) |
               (std::uint32_t(MulPoly(c, p2, kBetaPoly)) << 8) | MulPoly(c, p3, kBetaPoly);
    }
    return t;
}

constexpr Table MakeMulAlpha()
{
    return MakeTimesBetaPowers(23, 245, 48, 239);
}

constexpr Table MakeDivAlpha()
{
    return MakeTimesBetaPowers(16, 39, 6, 64);
}

// The FSM's S-box is one column of the AES round (SubBytes, MixColumn) with
// byte 0 of the column in the least significant position.
constexpr std::array<std::uint8_t, 256> MakeAesSBox()
{
    // Inverses from the powers of the generator 3: x^-1 = 3^(255 - log x).
    std::array<std::uint8_t, 256> power{}, log{};
    std::uint8_t v = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = v;
        log[v] = static_cast<std::uint8_t>(i);
        v = MulPoly(v, 3, 0x1b);
    }
    std::array<std::uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t inv = x ? power[(255 - log[x]) % 255] : 0;
        std::uint8_t b = inv, r = 0x63;
        for (int i = 0; i < 5; ++i) {
            r ^= b;
            b = static_cast<std::uint8_t>((b << 1) | (b >> 7));
        }
        s[x] = r;
    }
    return s;
}

constexpr std::array<Table, 4> MakeT()
{
    constexpr auto sbox = MakeAesSBox();
    std::array<Table, 4> t{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = sbox[x];
        std::uint8_t s2 = MulPoly(s, 2, 0x1b), s3 = MulPoly(s, 3, 0x1b);
        std::uint32_t w = s2 | (std::uint32_t(s) << 8) | (std::uint32_t(s) << 16) | (std::uint32_t(s3) << 24);
        for (int r = 0; r < 4; ++r)
            t[r][x] = r == 0 ? w : (w << (8 * r)) | (w >> (32 - 8 * r));
    }
    return t;
}

constexpr auto MulAlpha = MakeMulAlpha();
constexpr auto DivAlpha = MakeDivAlpha();
constexpr auto T = MakeT();

inline std::uint32_t SBoxWord(std::uint32_t w)
{
    return T[0][w & 0xff] ^ T[1][(w >> 8) & 0xff] ^ T[2][(w >> 16) & 0xff] ^ T[3][w >> 24];
}

inline std::uint32_t Feedback(std::uint32_t s0, std::uint32_t s2, std::uint32_t s11)
{
    return ((s0 << 8) ^ MulAlpha[s0 >> 24]) ^ s2 ^ ((s11 >> 8) ^ DivAlpha[s11 & 0xff]);
}

std::uint32_t BigEndian(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace

Snow2::~Snow2()
{
    volatile std::uint32_t* p = s_;
    for (int i = 0; i < 16; ++i)
        p[i] = 0;
    p = buf_;
    for (int i = 0; i < 16; ++i)
        p[i] = 0;
}

void Snow2::Clock(bool init)
{
    const std::uint32_t f = (s_[15] + r1_) ^ r2_;
    std::uint32_t next = Feedback(s_[0], s_[2], s_[11]);
    if (init)
        next ^= f;
    const std::uint32_t r1 = s_[5] + r2_;
    r2_ = SBoxWord(r1_);
    r1_ = r1;
    std::memmove(s_, s_ + 1, 15 * sizeof(std::uint32_t));
    s_[15] = next;
}

void Snow2::SetKeyWords(const std::uint8_t* key, std::size_t keyLen, std::uint32_t iv0, std::uint32_t iv1,
                        std::uint32_t iv2, std::uint32_t iv3)
{
    if (keyLen != 16 && keyLen != 32)
        throw std::invalid_argument("Snow2: key must be 16 or 32 bytes");
    const std::uint32_t ones = 0xffffffffu;
    if (keyLen == 16) {
        // k[0] holds key bytes 0..3 and goes to the top cell.
        std::uint32_t k[4];
        for (int i = 0; i < 4; ++i)
            k[i] = BigEndian(key + 4 * i);
        s_[15] = k[0] ^ iv0;
        s_[14] = k[1];
        s_[13] = k[2];
        s_[12] = k[3] ^ iv1;
        s_[11] = k[0] ^ ones;
        s_[10] = k[1] ^ ones ^ iv2;
        s_[9] = k[2] ^ ones ^ iv3;
        s_[8] = k[3] ^ ones;
        for (int i = 0; i < 4; ++i) {
            s_[7 - i] = k[i];
            s_[3 - i] = k[i] ^ ones;
        }
    } else {
        std::uint32_t k[8];
        for (int i = 0; i < 8; ++i)
            k[i] = BigEndian(key + 4 * i);
        s_[15] = k[0] ^ iv0;
        s_[14] = k[1];
        s_[13] = k[2];
        s_[12] = k[3] ^ iv1;
        s_[11] = k[4];
        s_[10] = k[5] ^ iv2;
        s_[9] = k[6] ^ iv3;
        s_[8] = k[7];
        for (int i = 0; i < 8; ++i)
            s_[7 - i] = k[i] ^ ones;
    }
    r1_ = r2_ = 0;
    for (int i = 0; i < 32; ++i)
        Clock(true);
    // The first keystream word comes after one clock in normal mode.
    Clock(false);
    bufPos_ = 16;
    wordUsed_ = 4;
    keyed_ = true;
}

void Snow2::SetKeyNonce(const std::uint8_t* key, std::size_t keyLen, const std::uint8_t* nonce8)
{
    SetKeyWords(key, keyLen, 0, 0, BigEndian(nonce8 + 4), BigEndian(nonce8));
}

void Snow2::Fill16()
{
    // Output z = (s15 + R1) ^ R2 ^ s0, then one clock; unrolled over a block
    // of 16 words so that the LFSR cells are indexed without moving them.
    std::uint32_t* s = s_;
    std::uint32_t r1 = r1_, r2 = r2_;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t z = ((s[(i + 15) & 15] + r1) ^ r2) ^ s[i];
        buf_[i] = z;
        const std::uint32_t next = Feedback(s[i], s[(i + 2) & 15], s[(i + 11) & 15]);
        const std::uint32_t nr1 = s[(i + 5) & 15] + r2;
        r2 = SBoxWord(r1);
        r1 = nr1;
        s[i] = next; // cell i is the oldest; after 16 steps the layout is back in order
    }
    r1_ = r1;
    r2_ = r2;
    bufPos_ = 0;
}

std::uint32_t Snow2::NextWord()
{
    if (!keyed_)
        throw std::runtime_error("Missing key");
    if (bufPos_ == 16)
        Fill16();
    return buf_[bufPos_++];
}

void Snow2::Apply(std::uint8_t* data, std::size_t n)
{
    Apply(data, data, n);
}

void Snow2::Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t n)
{
    if (!keyed_)
        throw std::runtime_error("Missing key");
    std::size_t i = 0;
    while (i < n && wordUsed_ < 4) {
        out[i] = static_cast<std::uint8_t>(in[i] ^ (word_ >> (8 * wordUsed_++)));
        ++i;
    }
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t z = NextWord();
        out[i] = static_cast<std::uint8_t>(in[i] ^ z);
        out[i + 1] = static_cast<std::uint8_t>(in[i + 1] ^ (z >> 8));
        out[i + 2] = static_cast<std::uint8_t>(in[i + 2] ^ (z >> 16));
        out[i + 3] = static_cast<std::uint8_t>(in[i + 3] ^ (z >> 24));
    }
    if (i < n) {
        word_ = NextWord();
        wordUsed_ = 0;
        while (i < n) {
            out[i] = static_cast<std::uint8_t>(in[i] ^ (word_ >> (8 * wordUsed_++)));
            ++i;
        }
    }
}
