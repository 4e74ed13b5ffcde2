#pragma once
// The file cipher: SNOW 2.0 keyed with a key text and the fixed nonce
// (SecretSettings::StreamNonce). Enciphering and deciphering are the same
// operation; an enciphered file is exactly as long as the plain one and holds
// nothing else (no header, nonce or check value), the keystream starting afresh
// for each file.
//
// Key preparation (SetKey), key text of n bytes:
//   n < 8        refused: result -1, the previous key stays
//   8..15        blank-padded to 16
//   16           as it is
//   17..31       blank-padded to 32
//   32           as it is
//   n > 32       its first 32 bytes
// Nonce: its first 8 bytes; a shorter nonce is filled up to 8 with random bytes.
//
// Threads: one object holds one keystream; CryptData keys a fresh object per
// call, so any number of threads may convert files at once through it.

#include "foundation/Snow2.h"

#include <string>
#include <string_view>

class CryptClass2 : public Snow2 {
public:
    // 0 when keyed, -1 when the key is too short (nothing changes).
    int SetKey(std::string_view key, std::string_view nonce);

    // With a non-empty key: SetKey(key, fixed nonce), then out = in run through
    // the keystream. With an empty key the keystream continues where it was
    // (std::runtime_error "Missing key" when never keyed). Returns 0, or -1 when
    // the key is refused: out is then cleared and nothing is converted, so a
    // short key never silently enciphers with a stale keystream.
    int Crypt(std::string& out, const std::string& in, const std::string& key);

    // The whole conversion of one file's content with a fresh cipher: the form
    // every caller should use. Same results as Crypt on a new object.
    static int CryptData(std::string& out, const std::string& in, const std::string& key);

    // The key text as handed to the cipher (padded or cut), or empty when refused.
    static std::string PrepareKey(std::string_view key);
};
