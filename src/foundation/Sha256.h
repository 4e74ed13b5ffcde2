#pragma once
// SHA-256 with HMAC and PBKDF2 over it: the hash behind the stored forms of
// passwords (SecretSettings). No TLS library is linked into the suite, so the
// few lines live here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    void Update(const void* data, std::size_t n);
    void Update(std::string_view s) { Update(s.data(), s.size()); }
    Digest Finish();

    static Digest Hash(std::string_view s);
    static Digest Hmac(std::string_view key, std::string_view message);
    // PBKDF2-HMAC-SHA256: dkLen bytes derived from password and salt.
    static std::string Pbkdf2(std::string_view password, std::string_view salt, int iterations, std::size_t dkLen);

    static std::string ToHex(std::string_view bytes);
    static std::string ToHex(const Digest& d);
    // False (bytes untouched) on an odd length or a character that is not a hex digit.
    static bool FromHex(std::string_view hex, std::string& bytes);

private:
    void Block(const std::uint8_t* p);

    std::uint32_t h_[8];
    std::uint8_t buf_[64];
    std::size_t used_ = 0;
    std::uint64_t total_ = 0;
};
