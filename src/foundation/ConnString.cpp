#include "foundation/ConnString.h"

#include <cstdio>

ConnString& ConnString::operator=(const ConnString& other)
{
    kind = other.kind;
    text = other.text;
    ip = other.ip;
    word2 = other.word2;
    bytes = other.bytes;
    return *this;
}

int ConnString::SetEthernet(const std::vector<int>& v)
{
    if (v.size() != 4)
        return -1;
    // Outside 0..255 a number would bleed into its neighbour's byte of the
    // address word and the text would no longer name that address.
    for (int n : v)
        if (n < 0 || n > 255)
            return -1;
    text = "ETHER:" + std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
           std::to_string(v[3]);
    ip = (std::uint32_t(v[0]) << 24) | (std::uint32_t(v[1]) << 16) | (std::uint32_t(v[2]) << 8) | std::uint32_t(v[3]);
    kind = ETHERNET;
    return 0;
}

void ConnString::Com(int a, int b)
{
    text = "COM:" + std::to_string(a) + "_" + std::to_string(b);
    word2 = static_cast<std::uint32_t>(a);
    kind = SERIAL;
}

std::string ConnString::GetIP() const
{
    return kind == ETHERNET ? FormatIP() : text;
}

std::string ConnString::FormatIP() const
{
    char buf[20];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", int(ip >> 24), int((ip >> 16) & 0xff), int((ip >> 8) & 0xff),
                  int(ip & 0xff));
    return buf;
}

void ConnString::SetMacFromWords(std::uint32_t first, std::uint32_t second)
{
    bytes = {static_cast<std::uint8_t>(first >> 24), static_cast<std::uint8_t>(first >> 16),
             static_cast<std::uint8_t>(first >> 8),  static_cast<std::uint8_t>(first),
             static_cast<std::uint8_t>(second >> 24), static_cast<std::uint8_t>(second >> 16)};
}
