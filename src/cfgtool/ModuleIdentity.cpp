#include "cfgtool/ModuleIdentity.h"

#include <cstdio>

std::uint32_t ComputeModeWord(const ModeFields& f)
{
    return (static_cast<std::uint32_t>(f.dspVersion) & 15) | ((static_cast<std::uint32_t>(f.maxFreq) & 15) << 4) |
           ((static_cast<std::uint32_t>(f.nrInput) & 15) << 8) | ((static_cast<std::uint32_t>(f.nrOutput) & 15) << 12) |
           ((static_cast<std::uint32_t>(f.moduleType) & 3) << 16) |
           ((static_cast<std::uint32_t>(f.displayType) | 0xFFFFFFF8u) << 18);
}

int ComputeDspSerial(int moduleType, int counter)
{
    if (moduleType == 1)
        return counter + 59300000;
    if (moduleType == 0)
        return counter + 58300000;
    return -1;
}

std::string CutName16(const std::string& text)
{
    if (text.size() <= 16)
        return text;
    std::size_t n = 16;
    // Step back over continuation bytes to the start of the character that was cut.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

std::string DecodeName(const std::uint8_t* bytes, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count && i < 16 && bytes[i] != 0; ++i)
        if (bytes[i] >= 0x20 && bytes[i] != 0x7F)
            s += static_cast<char>(bytes[i]);
    return s;
}

namespace {
template <class... A> std::string Format(const char* fmt, A... a)
{
    char b[64];
    // fmt holds integer conversions only, which no locale changes.
    std::snprintf(b, sizeof b, fmt, a...);
    return b;
}
} // namespace

std::string SerialText(int serial)
{
    return Format("%.8d", serial);
}
std::string ModeText(int mode)
{
    return Format("%Xh", static_cast<unsigned>(mode));
}

std::string VersionText(int version)
{
    const auto v = static_cast<std::uint32_t>(version);
    return Format("HWV=%u.%u", v >> 16, v & 65535);
}

std::string DateText(int date)
{
    const auto v = static_cast<std::uint32_t>(date);
    return Format("%u.%u.%u", v >> 24, (v >> 16) & 255, v & 65535);
}

std::string HexText(int value)
{
    return Format("%X", static_cast<unsigned>(value));
}
