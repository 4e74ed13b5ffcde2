#include "controls/engine/ValueConverters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// At most two decimals with trailing zeros dropped: 0 -> "0", -6.0206 -> "-6.02".
std::string FormatTwoDecimals(double d)
{
    return ValueConvert::FormatFixed(d, 2);
}

// The number a dB field holds: blanks, a decimal number, blanks, optionally
// one of the unit texts the field itself writes. Anything else is refused.
std::optional<float> ScanDecibel(std::string_view text, std::initializer_list<std::string_view> units)
{
    std::string_view s = Trim(text);
    if (s.empty())
        return std::nullopt;
    if (s.front() == '+')
        s.remove_prefix(1);
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '-' || s.front() == '.'))
        return std::nullopt;
    float d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc() || !std::isfinite(d))
        return std::nullopt;
    std::string_view rest = Trim(std::string_view(end, static_cast<size_t>(s.data() + s.size() - end)));
    if (!rest.empty() &&
        std::none_of(units.begin(), units.end(), [&](std::string_view u) { return EqualsNoCase(rest, u); }))
        return std::nullopt;
    return d;
}

} // namespace

// ---- ConvertHex --------------------------------------------------------------

std::string ConvertHex::Format(int v)
{
    if (v == ValueConvert::IntNull)
        return {};
    char buf[16];
    if (v < 0)
        std::snprintf(buf, sizeof buf, "-%X", 0u - static_cast<unsigned>(v));
    else
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
    return buf;
}

std::optional<int> ConvertHex::Scan(std::string_view text)
{
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
        if (s.empty())
            return std::nullopt;
    }
    std::uint64_t r = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        r = r * 16 + static_cast<unsigned>(digit);
        // Eight digits fill the register (FFFFFFFF is -1, as the field shows
        // device words); a ninth significant digit cannot be written.
        if (r > 0xFFFFFFFFu)
            return std::nullopt;
    }
    auto u = static_cast<std::uint32_t>(r);
    if (negative)
        u = 0u - u;
    return static_cast<int>(u);
}

char ConvertHex::Filter(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
        return c;
    if (c >= 'a' && c <= 'f')
        return static_cast<char>(c - 'a' + 'A');
    return 0;
}

// ---- ConvertIP ---------------------------------------------------------------

std::string ConvertIP::Format(int v)
{
    if (v == ValueConvert::IntNull)
        return {};
    auto u = static_cast<std::uint32_t>(v);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", (u >> 24) & 255u, (u >> 16) & 255u, (u >> 8) & 255u, u & 255u);
    return buf;
}

std::optional<int> ConvertIP::Scan(std::string_view text)
{
    std::string_view s = Trim(text);
    if (s.empty())
        return 0;
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t dot = s.find('.', start);
        if (dot == std::string_view::npos)
            dot = s.size();
        if (dot > start)
            parts.push_back(s.substr(start, dot - start));
        start = dot + 1;
    }
    if (parts.size() != 4)
        return std::nullopt;
    std::uint32_t r = 0;
    for (std::string_view p : parts) {
        unsigned n = 0;
        auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), n);
        if (ec != std::errc() || end != p.data() + p.size() || n > 255)
            return std::nullopt;
        r = (r << 8) | n;
    }
    return static_cast<int>(r);
}

char ConvertIP::Filter(char c)
{
    return (c >= '0' && c <= '9') || c == '.' ? c : 0;
}

// ---- dB converters -----------------------------------------------------------

std::string ConvertdBf::Format(double x)
{
    if (std::isnan(x) || x <= ValueConvert::DoubleNull)
        return {};
    float f = static_cast<float>(std::clamp(x, 1e-7, 1e7));
    float d = 20.0f * std::log10(f);
    return FormatTwoDecimals(d) + " dB";
}

std::optional<double> ConvertdBf::Scan(std::string_view text)
{
    std::optional<float> d = ScanDecibel(text, {"dB"});
    if (!d)
        return std::nullopt;
    float db = std::clamp(*d, -140.0f, 140.0f);
    return static_cast<double>(std::pow(10.0f, db / 20.0f));
}

std::string ConvertdBs::Format(double x, double sampleRate)
{
    if (std::isnan(x) || x <= ValueConvert::DoubleNull)
        return {};
    float f = static_cast<float>(std::clamp(x, 1e-7, 1.0));
    float d = 20.0f * std::log10(f * static_cast<float>(sampleRate) + 1.0f);
    return FormatTwoDecimals(d) + " dB/s";
}

std::optional<double> ConvertdBs::Scan(std::string_view text, double sampleRate)
{
    std::optional<float> d = ScanDecibel(text, {"dB/s", "dB"});
    if (!d)
        return std::nullopt;
    // A rate is a magnitude: "-6" means the same fall as "6".
    double db = std::min(std::fabs(static_cast<double>(*d)), 140.0);
    return std::clamp((std::pow(10.0, db / 20.0) - 1.0) / sampleRate, 1e-7, 1.0);
}

// ---- the hexadecimal edit field's own views ------------------------------------

std::string ConvertBin::Format(std::int64_t v)
{
    auto u = static_cast<std::uint32_t>(v);
    std::string s;
    for (; u; u >>= 1)
        s.insert(s.begin(), static_cast<char>('0' + (u & 1u)));
    return s;
}

std::optional<std::int64_t> ConvertBin::Scan(std::string_view text)
{
    std::uint64_t v = 0;
    for (char c : text) {
        if (c == '1')
            v = 2 * v + 1;
        else if (c == '0')
            v = 2 * v;
    }
    return static_cast<std::int64_t>(v);
}

char ConvertBin::Filter(char c)
{
    return c == '0' || c == '1' ? c : 0;
}

std::string ConvertDez::Format(std::int64_t v)
{
    return std::to_string(static_cast<std::uint32_t>(v));
}

std::optional<std::int64_t> ConvertDez::Scan(std::string_view text)
{
    std::string_view s = Trim(text);
    if (s.empty())
        return 0;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.front() == '-')
        return std::nullopt;
    return v;
}

char ConvertDez::Filter(char c)
{
    return c >= '0' && c <= '9' ? c : 0;
}

std::string ValueConvert::FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    char buf[400];
    const auto [ptr, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 12));
    if (ec != std::errc())
        return {};
    std::string s(buf, ptr);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return s;
}
