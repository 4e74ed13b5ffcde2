#include "foundation/CRijndael.h"

#include <array>
#include <cstring>

namespace {

using Table = std::array<std::uint32_t, 256>;

constexpr std::uint8_t XTime(std::uint8_t a)
{
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
}

constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

// The S-box is the multiplicative inverse in GF(2^8) followed by the affine
// map; deriving it keeps every table consistent with the field arithmetic.
// Inverses come from the powers of the generator 3 (x^-1 = 3^(255 - log x)):
// a few thousand steps, well inside any compiler's constant-evaluation limit.
constexpr std::array<std::uint8_t, 256> MakeSBox()
{
    std::array<std::uint8_t, 256> power{}, log{};
    std::uint8_t v = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = v;
        log[v] = static_cast<std::uint8_t>(i);
        v = static_cast<std::uint8_t>(v ^ XTime(v)); // v * 3
    }
    std::array<std::uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t inv = x == 0 ? 0 : power[(255 - log[x]) % 255];
        std::uint8_t b = inv;
        std::uint8_t r = 0x63;
        for (int i = 0; i < 5; ++i) {
            r ^= b;
            b = static_cast<std::uint8_t>((b << 1) | (b >> 7));
        }
        s[x] = r;
    }
    return s;
}

constexpr auto S = MakeSBox();
static_assert(S[0] == 0x63 && S[1] == 0x7c && S[0x53] == 0xed && S[0xff] == 0x16);

constexpr std::array<std::uint8_t, 256> MakeInvSBox()
{
    std::array<std::uint8_t, 256> si{};
    for (int x = 0; x < 256; ++x)
        si[S[x]] = static_cast<std::uint8_t>(x);
    return si;
}

constexpr auto Si = MakeInvSBox();

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    return (std::uint32_t(b0) << 24) | (std::uint32_t(b1) << 16) | (std::uint32_t(b2) << 8) | b3;
}

constexpr std::uint32_t Ror8(std::uint32_t w, int n)
{
    return n == 0 ? w : (w >> (8 * n)) | (w << (32 - 8 * n));
}

// Round tables: substitution and column mixing of one byte at each row.
constexpr std::array<Table, 4> MakeTe()
{
    std::array<Table, 4> t{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = S[x];
        std::uint32_t w = Word(Mul(s, 2), s, s, Mul(s, 3));
        for (int r = 0; r < 4; ++r)
            t[r][x] = Ror8(w, r);
    }
    return t;
}

constexpr std::array<Table, 4> MakeTd()
{
    std::array<Table, 4> t{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = Si[x];
        std::uint32_t w = Word(Mul(s, 14), Mul(s, 9), Mul(s, 13), Mul(s, 11));
        for (int r = 0; r < 4; ++r)
            t[r][x] = Ror8(w, r);
    }
    return t;
}

// Inverse column mixing alone, for the decryption key schedule.
constexpr std::array<Table, 4> MakeU()
{
    std::array<Table, 4> t{};
    for (int x = 0; x < 256; ++x) {
        auto b = static_cast<std::uint8_t>(x);
        std::uint32_t w = Word(Mul(b, 14), Mul(b, 9), Mul(b, 13), Mul(b, 11));
        for (int r = 0; r < 4; ++r)
            t[r][x] = Ror8(w, r);
    }
    return t;
}

constexpr auto Te = MakeTe();
constexpr auto Td = MakeTd();
constexpr auto U = MakeU();

// Enough round constants for the longest schedule (32-byte block, 16-byte key).
constexpr std::array<std::uint8_t, 30> MakeRcon()
{
    std::array<std::uint8_t, 30> r{};
    std::uint8_t v = 1;
    for (auto& x : r) {
        x = v;
        v = XTime(v);
    }
    return r;
}

constexpr auto rcon = MakeRcon();

// Row shift offsets of rows 1..3 by block columns (4, 6, 8).
int Shift(int bc, int row)
{
    static constexpr int offsets[3][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 3, 4}};
    return offsets[(bc - 4) / 2][row];
}

std::uint32_t Load(const unsigned char* p)
{
    return Word(p[0], p[1], p[2], p[3]);
}

void Store(std::uint32_t w, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(w >> 24);
    p[1] = static_cast<unsigned char>(w >> 16);
    p[2] = static_cast<unsigned char>(w >> 8);
    p[3] = static_cast<unsigned char>(w);
}

} // namespace

CRijndael::~CRijndael()
{
    // Round keys are key material: do not leave them in freed memory.
    volatile std::uint32_t* p = &m_Ke[0][0];
    for (std::size_t i = 0; i < sizeof(m_Ke) / sizeof(std::uint32_t); ++i)
        p[i] = 0;
    p = &m_Kd[0][0];
    for (std::size_t i = 0; i < sizeof(m_Kd) / sizeof(std::uint32_t); ++i)
        p[i] = 0;
}

void CRijndael::InitKey(const char* key, const char* chain, int keylength, int blockSize)
{
    if (key == nullptr)
        throw Error("Empty key");
    if (keylength != 16 && keylength != 24 && keylength != 32)
        throw Error("Incorrect key length");
    if (blockSize != 16 && blockSize != 24 && blockSize != 32)
        throw Error("Incorrect block length");

    m_keylength = keylength;
    m_blockSize = blockSize;
    const int KC = keylength / 4;
    const int BC = blockSize / 4;
    m_iROUNDS = (KC > BC ? KC : BC) + 6;
    std::memset(m_chain0, 0, sizeof(m_chain0));
    if (chain)
        std::memcpy(m_chain0, chain, static_cast<std::size_t>(blockSize));
    std::memcpy(m_chain, m_chain0, sizeof(m_chain));

    // Expanded key: (rounds + 1) * BC words, KC words at a time.
    const int total = (m_iROUNDS + 1) * BC;
    std::uint32_t w[(MAX_ROUNDS + 1) * MAX_BC];
    auto k = reinterpret_cast<const unsigned char*>(key);
    for (int i = 0; i < KC; ++i)
        w[i] = Load(k + 4 * i);
    for (int i = KC, r = 0; i < total; ++i) {
        std::uint32_t t = w[i - 1];
        if (i % KC == 0) {
            t = Word(S[(t >> 16) & 0xff], S[(t >> 8) & 0xff], S[t & 0xff], S[t >> 24]) ^
                (std::uint32_t(rcon[r++]) << 24);
        } else if (KC > 6 && i % KC == 4) {
            t = Word(S[t >> 24], S[(t >> 16) & 0xff], S[(t >> 8) & 0xff], S[t & 0xff]);
        }
        w[i] = w[i - KC] ^ t;
    }
    for (int r = 0; r <= m_iROUNDS; ++r)
        for (int j = 0; j < BC; ++j) {
            m_Ke[r][j] = w[r * BC + j];
            m_Kd[m_iROUNDS - r][j] = w[r * BC + j];
        }
    // Equivalent inverse cipher: the inner decryption keys carry the inverse
    // column mixing so that deciphering uses the same round shape.
    for (int r = 1; r < m_iROUNDS; ++r)
        for (int j = 0; j < BC; ++j) {
            std::uint32_t t = m_Kd[r][j];
            m_Kd[r][j] = U[0][t >> 24] ^ U[1][(t >> 16) & 0xff] ^ U[2][(t >> 8) & 0xff] ^ U[3][t & 0xff];
        }
    m_bKeyInit = true;
}

void CRijndael::CheckInit() const
{
    if (!m_bKeyInit)
        throw Error("Object not Initialized");
}

void CRijndael::EncryptBlockWords(const unsigned char* in, unsigned char* out) const
{
    if (m_blockSize == 16) {
        // The AES round sequence with the row shifts of four columns fixed.
        std::uint32_t a0 = Load(in) ^ m_Ke[0][0], a1 = Load(in + 4) ^ m_Ke[0][1], a2 = Load(in + 8) ^ m_Ke[0][2],
                      a3 = Load(in + 12) ^ m_Ke[0][3];
        for (int r = 1; r < m_iROUNDS; ++r) {
            const std::uint32_t* k = m_Ke[r];
            const std::uint32_t t0 =
                Te[0][a0 >> 24] ^ Te[1][(a1 >> 16) & 0xff] ^ Te[2][(a2 >> 8) & 0xff] ^ Te[3][a3 & 0xff] ^ k[0];
            const std::uint32_t t1 =
                Te[0][a1 >> 24] ^ Te[1][(a2 >> 16) & 0xff] ^ Te[2][(a3 >> 8) & 0xff] ^ Te[3][a0 & 0xff] ^ k[1];
            const std::uint32_t t2 =
                Te[0][a2 >> 24] ^ Te[1][(a3 >> 16) & 0xff] ^ Te[2][(a0 >> 8) & 0xff] ^ Te[3][a1 & 0xff] ^ k[2];
            const std::uint32_t t3 =
                Te[0][a3 >> 24] ^ Te[1][(a0 >> 16) & 0xff] ^ Te[2][(a1 >> 8) & 0xff] ^ Te[3][a2 & 0xff] ^ k[3];
            a0 = t0;
            a1 = t1;
            a2 = t2;
            a3 = t3;
        }
        const std::uint32_t* k = m_Ke[m_iROUNDS];
        Store(Word(S[a0 >> 24], S[(a1 >> 16) & 0xff], S[(a2 >> 8) & 0xff], S[a3 & 0xff]) ^ k[0], out);
        Store(Word(S[a1 >> 24], S[(a2 >> 16) & 0xff], S[(a3 >> 8) & 0xff], S[a0 & 0xff]) ^ k[1], out + 4);
        Store(Word(S[a2 >> 24], S[(a3 >> 16) & 0xff], S[(a0 >> 8) & 0xff], S[a1 & 0xff]) ^ k[2], out + 8);
        Store(Word(S[a3 >> 24], S[(a0 >> 16) & 0xff], S[(a1 >> 8) & 0xff], S[a2 & 0xff]) ^ k[3], out + 12);
        return;
    }
    // The general Rijndael round for 6 and 8 columns.
    const int BC = m_blockSize / 4;
    const int s1 = Shift(BC, 1), s2 = Shift(BC, 2), s3 = Shift(BC, 3);
    std::uint32_t a[MAX_BC], t[MAX_BC];
    for (int j = 0; j < BC; ++j)
        a[j] = Load(in + 4 * j) ^ m_Ke[0][j];
    for (int r = 1; r < m_iROUNDS; ++r) {
        for (int j = 0; j < BC; ++j)
            t[j] = Te[0][a[j] >> 24] ^ Te[1][(a[(j + s1) % BC] >> 16) & 0xff] ^ Te[2][(a[(j + s2) % BC] >> 8) & 0xff] ^
                   Te[3][a[(j + s3) % BC] & 0xff] ^ m_Ke[r][j];
        std::memcpy(a, t, sizeof(std::uint32_t) * static_cast<std::size_t>(BC));
    }
    const int last = m_iROUNDS;
    for (int j = 0; j < BC; ++j) {
        std::uint32_t v = Word(S[a[j] >> 24], S[(a[(j + s1) % BC] >> 16) & 0xff], S[(a[(j + s2) % BC] >> 8) & 0xff],
                               S[a[(j + s3) % BC] & 0xff]);
        Store(v ^ m_Ke[last][j], out + 4 * j);
    }
}

void CRijndael::DecryptBlockWords(const unsigned char* in, unsigned char* out) const
{
    if (m_blockSize == 16) {
        std::uint32_t a0 = Load(in) ^ m_Kd[0][0], a1 = Load(in + 4) ^ m_Kd[0][1], a2 = Load(in + 8) ^ m_Kd[0][2],
                      a3 = Load(in + 12) ^ m_Kd[0][3];
        for (int r = 1; r < m_iROUNDS; ++r) {
            const std::uint32_t* k = m_Kd[r];
            const std::uint32_t t0 =
                Td[0][a0 >> 24] ^ Td[1][(a3 >> 16) & 0xff] ^ Td[2][(a2 >> 8) & 0xff] ^ Td[3][a1 & 0xff] ^ k[0];
            const std::uint32_t t1 =
                Td[0][a1 >> 24] ^ Td[1][(a0 >> 16) & 0xff] ^ Td[2][(a3 >> 8) & 0xff] ^ Td[3][a2 & 0xff] ^ k[1];
            const std::uint32_t t2 =
                Td[0][a2 >> 24] ^ Td[1][(a1 >> 16) & 0xff] ^ Td[2][(a0 >> 8) & 0xff] ^ Td[3][a3 & 0xff] ^ k[2];
            const std::uint32_t t3 =
                Td[0][a3 >> 24] ^ Td[1][(a2 >> 16) & 0xff] ^ Td[2][(a1 >> 8) & 0xff] ^ Td[3][a0 & 0xff] ^ k[3];
            a0 = t0;
            a1 = t1;
            a2 = t2;
            a3 = t3;
        }
        const std::uint32_t* k = m_Kd[m_iROUNDS];
        Store(Word(Si[a0 >> 24], Si[(a3 >> 16) & 0xff], Si[(a2 >> 8) & 0xff], Si[a1 & 0xff]) ^ k[0], out);
        Store(Word(Si[a1 >> 24], Si[(a0 >> 16) & 0xff], Si[(a3 >> 8) & 0xff], Si[a2 & 0xff]) ^ k[1], out + 4);
        Store(Word(Si[a2 >> 24], Si[(a1 >> 16) & 0xff], Si[(a0 >> 8) & 0xff], Si[a3 & 0xff]) ^ k[2], out + 8);
        Store(Word(Si[a3 >> 24], Si[(a2 >> 16) & 0xff], Si[(a1 >> 8) & 0xff], Si[a0 & 0xff]) ^ k[3], out + 12);
        return;
    }
    const int BC = m_blockSize / 4;
    const int s1 = BC - Shift(BC, 1), s2 = BC - Shift(BC, 2), s3 = BC - Shift(BC, 3);
    std::uint32_t a[MAX_BC], t[MAX_BC];
    for (int j = 0; j < BC; ++j)
        a[j] = Load(in + 4 * j) ^ m_Kd[0][j];
    for (int r = 1; r < m_iROUNDS; ++r) {
        for (int j = 0; j < BC; ++j)
            t[j] = Td[0][a[j] >> 24] ^ Td[1][(a[(j + s1) % BC] >> 16) & 0xff] ^ Td[2][(a[(j + s2) % BC] >> 8) & 0xff] ^
                   Td[3][a[(j + s3) % BC] & 0xff] ^ m_Kd[r][j];
        std::memcpy(a, t, sizeof(std::uint32_t) * static_cast<std::size_t>(BC));
    }
    const int last = m_iROUNDS;
    for (int j = 0; j < BC; ++j) {
        std::uint32_t v = Word(Si[a[j] >> 24], Si[(a[(j + s1) % BC] >> 16) & 0xff], Si[(a[(j + s2) % BC] >> 8) & 0xff],
                               Si[a[(j + s3) % BC] & 0xff]);
        Store(v ^ m_Kd[last][j], out + 4 * j);
    }
}

void CRijndael::EncryptOneBlock(const char* in, char* result)
{
    CheckInit();
    EncryptBlockWords(reinterpret_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(result));
}

void CRijndael::DecryptOneBlock(const char* in, char* result)
{
    CheckInit();
    DecryptBlockWords(reinterpret_cast<const unsigned char*>(in), reinterpret_cast<unsigned char*>(result));
}

std::size_t CRijndael::PaddedSize(std::size_t n) const
{
    CheckInit();
    const auto bs = static_cast<std::size_t>(m_blockSize);
    return (n + bs - 1) / bs * bs;
}

std::size_t CRijndael::DecryptBuffer(const char* in, char* result, std::size_t n, int /*iMode*/)
{
    CheckInit();
    if (n == 0)
        throw Error("Data not multiple of Block Size");
    const auto bs = static_cast<std::size_t>(m_blockSize);
    const std::size_t whole = n / bs * bs;
    for (std::size_t i = 0; i < whole; i += bs)
        DecryptOneBlock(in + i, result + i);
    if (const std::size_t rest = n - whole) {
        char block[MAX_BLOCK_SIZE] = {};
        char plain[MAX_BLOCK_SIZE];
        std::memcpy(block, in + whole, rest);
        DecryptOneBlock(block, plain);
        std::memcpy(result + whole, plain, rest);
    }
    return n;
}

std::size_t CRijndael::EncryptBuffer(const char* in, char* result, std::size_t n, int /*iMode*/)
{
    CheckInit();
    const auto bs = static_cast<std::size_t>(m_blockSize);
    const std::size_t whole = n / bs * bs;
    for (std::size_t i = 0; i < whole; i += bs)
        EncryptOneBlock(in + i, result + i);
    if (const std::size_t rest = n - whole) {
        char block[MAX_BLOCK_SIZE] = {};
        std::memcpy(block, in + whole, rest);
        EncryptOneBlock(block, result + whole);
        return whole + bs;
    }
    return whole;
}

std::string CRijndael::DecryptBuffer(std::string_view in)
{
    std::string out(in.size(), '\0');
    DecryptBuffer(in.data(), out.data(), in.size());
    return out;
}

std::string CRijndael::EncryptBuffer(std::string_view in)
{
    std::string out(PaddedSize(in.size()), '\0');
    out.resize(EncryptBuffer(in.data(), out.data(), in.size()));
    return out;
}

namespace {

void KeyIdent(CRijndael& aes, const std::string& key)
{
    if (key.empty())
        throw CRijndael::Error("Empty key");
    char k[16] = {};
    std::memcpy(k, key.data(), key.size() < 16 ? key.size() : 16);
    aes.InitKey(k, nullptr, 16, 16);
}

} // namespace

void DecryptIdentFile(std::string& out, const std::string& in, const std::string& key)
{
    CRijndael aes;
    KeyIdent(aes, key);
    out = aes.DecryptBuffer(in);
}

void EncryptIdentFile(std::string& out, const std::string& in, const std::string& key)
{
    CRijndael aes;
    KeyIdent(aes, key);
    out = in.empty() ? std::string() : aes.EncryptBuffer(in);
}
