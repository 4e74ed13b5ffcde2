#pragma once
// SNOW 2.0 stream cipher, written from the published algorithm: a 16-word LFSR
// over GF(2^32) and a two-register finite state machine; 128- or 256-bit keys
// and a 128-bit initialisation value.
//
// Conventions that make files byte-compatible across the suite:
// - key byte 0 is the most significant byte of the first key word, which is
//   the word the published key loading puts into the top LFSR cell;
// - an 8-byte nonce becomes the big-endian words W0 = bytes 0..3 and
//   W1 = bytes 4..7, loaded as IV3 = W0, IV2 = W1, IV1 = IV0 = 0;
// - keystream words are applied to the data least significant byte first.
//
// One object holds one keystream position: it is not for several threads at
// once. Each file starts from a fresh key setup.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

class Snow2 {
public:
    Snow2() = default;
    virtual ~Snow2();

    // key: 16 or 32 bytes (else std::invalid_argument). Restarts the keystream.
    void SetKeyWords(const std::uint8_t* key, std::size_t keyLen, std::uint32_t iv0, std::uint32_t iv1,
                     std::uint32_t iv2, std::uint32_t iv3);
    // The nonce form used for files: exactly 8 nonce bytes.
    void SetKeyNonce(const std::uint8_t* key, std::size_t keyLen, const std::uint8_t* nonce8);

    bool IsKeyed() const { return keyed_; }

    // The next keystream word (throws "Missing key" before a key setup).
    std::uint32_t NextWord();
    // XORs n bytes with the keystream, continuing where the last call stopped
    // (also inside a word). Throws std::runtime_error("Missing key") unkeyed.
    void Apply(std::uint8_t* data, std::size_t n);
    void Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t n);

private:
    void Clock(bool init);
    void Fill16();

    std::uint32_t s_[16] = {};
    std::uint32_t r1_ = 0, r2_ = 0;
    std::uint32_t buf_[16] = {};
    int bufPos_ = 16;        // next unused word of buf_
    std::uint32_t word_ = 0; // current word being applied byte by byte
    int wordUsed_ = 4;       // bytes of word_ already applied
    bool keyed_ = false;
};
