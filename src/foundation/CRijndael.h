#pragma once
// Rijndael block cipher with key and block lengths of 16, 24 or 32 bytes; with
// a 16-byte block it is AES. The suite uses it as AES-128 in ECB mode for the
// files a manufacturer ships enciphered (identity file, firmware configuration
// files), keyed with the first 16 bytes of the fixed file key (SecretSettings).
//
// Every failure throws CRijndael::Error (a std::exception) with one of the texts
// "Empty key", "Incorrect key length", "Incorrect block length",
// "Object not Initialized", "Data not multiple of Block Size".
//
// Bytes go into the state column by column as the standard lays them out. One
// object is not safe for use by several threads at once (it keeps scratch
// state); key one object per thread or per call.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class CRijndael {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    enum { ECB = 0 };
    static constexpr int MAX_BLOCK_SIZE = 32;
    static constexpr int MAX_ROUNDS = 14;
    static constexpr int MAX_BC = 8; // words per block

    CRijndael() = default;
    virtual ~CRijndael();

    // key: keylength bytes (nullptr -> "Empty key"); chain: one block of
    // blockSize bytes or nullptr for zeros (kept for chained modes, unused here).
    void InitKey(const char* key, const char* chain = nullptr, int keylength = 16, int blockSize = 16);

    void EncryptOneBlock(const char* in, char* result);
    void DecryptOneBlock(const char* in, char* result);

    // ECB. Deciphers n bytes into result (n bytes). A trailing partial block is
    // taken as the start of one more block, zero-filled in a scratch block, so
    // that nothing past in + n is read; only its first bytes are written.
    // Returns n.
    std::size_t DecryptBuffer(const char* in, char* result, std::size_t n, int iMode = ECB);
    // ECB. result must hold PaddedSize(n) bytes: a trailing partial block is
    // padded with zero bytes before it is enciphered. Returns PaddedSize(n).
    std::size_t EncryptBuffer(const char* in, char* result, std::size_t n, int iMode = ECB);

    // Conveniences over the two above.
    std::string DecryptBuffer(std::string_view in);
    std::string EncryptBuffer(std::string_view in);

    std::size_t PaddedSize(std::size_t n) const;
    int GetKeyLength() const { return m_keylength; }
    int GetBlockSize() const { return m_blockSize; }
    int GetRounds() const { return m_iROUNDS; }
    bool IsInitialized() const { return m_bKeyInit; }

private:
    void CheckInit() const;
    void EncryptBlockWords(const unsigned char* in, unsigned char* out) const;
    void DecryptBlockWords(const unsigned char* in, unsigned char* out) const;

    bool m_bKeyInit = false;
    std::uint32_t m_Ke[MAX_ROUNDS + 1][MAX_BC] = {}; // encryption round keys
    std::uint32_t m_Kd[MAX_ROUNDS + 1][MAX_BC] = {}; // decryption round keys
    int m_keylength = 0;
    int m_blockSize = 0;
    int m_iROUNDS = 0;
    char m_chain0[MAX_BLOCK_SIZE] = {};
    char m_chain[MAX_BLOCK_SIZE] = {};
};

// Deciphers the manufacturer identity file: AES-128 ECB keyed with the first
// 16 bytes of key (shorter keys are zero-filled), the whole input, output of
// the same length. Exceptions of CRijndael pass through.
void DecryptIdentFile(std::string& out, const std::string& in, const std::string& key);
// The inverse, for the tools that write such files: the output is padded to
// whole blocks with zero bytes.
void EncryptIdentFile(std::string& out, const std::string& in, const std::string& key);
