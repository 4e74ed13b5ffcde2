#include "model/ValueFormat.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// std::to_chars rounds exactly like "%.Nf" but never follows the process
// locale, which a GUI toolkit may have set to one with a decimal comma.
std::string& AppendScaled(std::string& out, int value, float scale, int decimals)
{
    const double v = static_cast<double>(static_cast<float>(value) / scale);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
    return out;
}

} // namespace

std::string& FormatTenths(std::string& out, const int& value)
{
    return AppendScaled(out, value, 10.0f, 1);
}
std::string& FormatThousandths(std::string& out, const int& value)
{
    return AppendScaled(out, value, 1000.0f, 3);
}
std::string& FormatHundredths(std::string& out, const int& value)
{
    return AppendScaled(out, value, 100.0f, 2);
}

std::string FormatTenths(const int& value)
{
    std::string s;
    return FormatTenths(s, value);
}
std::string FormatThousandths(const int& value)
{
    std::string s;
    return FormatThousandths(s, value);
}
std::string FormatHundredths(const int& value)
{
    std::string s;
    return FormatHundredths(s, value);
}

std::string CharToCEscape(int c)
{
    const unsigned byte = static_cast<unsigned>(c) & 0xFFu;
    if (byte >= 32 && c != -1)
        return std::string(1, static_cast<char>(byte));
    if (c >= 7 && c <= 13) {
        static const char letters[] = "abtnvfr";
        return std::string{'\\', letters[c - 7]};
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", byte);
    return buf;
}

double RoundViaInt(double x)
{
    const double y = x + 0.5;
    if (std::isnan(y))
        return 0.0;
    if (y >= 2147483647.0)
        return 2147483647.0;
    if (y <= -2147483648.0)
        return -2147483648.0;
    return static_cast<double>(static_cast<int>(y));
}

std::string FloatToText(float value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}
