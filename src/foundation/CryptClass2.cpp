#include "foundation/CryptClass2.h"

#include "foundation/SecretSettings.h"

#include <random>

std::string CryptClass2::PrepareKey(std::string_view key)
{
    const std::size_t n = key.size();
    if (n < 8)
        return {};
    std::string k(key.substr(0, 32));
    k.resize(n <= 16 ? 16 : 32, ' ');
    return k;
}

int CryptClass2::SetKey(std::string_view key, std::string_view nonce)
{
    const std::string k = PrepareKey(key);
    if (k.empty())
        return -1;
    std::uint8_t n[8];
    const std::size_t given = nonce.size() < 8 ? nonce.size() : 8;
    for (std::size_t i = 0; i < given; ++i)
        n[i] = static_cast<std::uint8_t>(nonce[i]);
    if (given < 8) {
        std::random_device rd;
        for (std::size_t i = given; i < 8; ++i)
            n[i] = static_cast<std::uint8_t>(rd());
    }
    SetKeyNonce(reinterpret_cast<const std::uint8_t*>(k.data()), k.size(), n);
    return 0;
}

int CryptClass2::Crypt(std::string& out, const std::string& in, const std::string& key)
{
    if (!key.empty() && SetKey(key, SecretSettings::Current()->StreamNonce()) != 0) {
        out.clear();
        return -1;
    }
    std::string result(in.size(), '\0');
    Apply(reinterpret_cast<const std::uint8_t*>(in.data()), reinterpret_cast<std::uint8_t*>(result.data()), in.size());
    out = std::move(result);
    return 0;
}

int CryptClass2::CryptData(std::string& out, const std::string& in, const std::string& key)
{
    if (key.empty())
        throw std::runtime_error("Missing key");
    CryptClass2 c;
    return c.Crypt(out, in, key);
}
