#include "foundation/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace NumberText {

namespace {

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

// std::to_chars with a precision; the buffer holds the longest fixed form
// of a double (309 digits before the point) with room for the decimals.
std::string ToChars(double value, std::chars_format format, int precision)
{
    char buf[400 + 64];
    const int p = std::clamp(precision, 0, 60);
    const auto r = std::to_chars(buf, buf + sizeof buf, value, format, p);
    if (r.ec != std::errc())
        return {};
    return std::string(buf, r.ptr);
}

// The part after the point loses its trailing zeros, and the point too when
// nothing is left after it; an exponent stays.
std::string DropTrailingZeros(std::string text)
{
    const std::size_t point = text.find('.');
    if (point == std::string::npos)
        return text;
    std::size_t e = text.find_first_of("eE", point);
    if (e == std::string::npos)
        e = text.size();
    std::size_t last = e;
    while (last > point + 1 && text[last - 1] == '0')
        --last;
    if (last == point + 1)
        last = point;
    return text.substr(0, last) + text.substr(e);
}

// "%g" as C defines it: scientific with precision - 1 when the exponent the
// number gets in that form is below -4 or not below the precision, fixed
// otherwise; trailing zeros dropped unless the '#' flag keeps them.
std::string GeneralForm(double value, int precision, bool keepZeros)
{
    const int p = precision == 0 ? 1 : precision;
    if (!std::isfinite(value))
        return ToChars(value, std::chars_format::general, p);
    const std::string sci = ToChars(value, std::chars_format::scientific, p - 1);
    const std::size_t e = sci.find('e');
    int x = 0;
    if (e != std::string::npos) {
        const char* first = sci.data() + e + 1;
        if (*first == '+')
            ++first;
        std::from_chars(first, sci.data() + sci.size(), x);
    }
    std::string text = (p > x && x >= -4) ? ToChars(value, std::chars_format::fixed, p - 1 - x) : sci;
    return keepZeros ? text : DropTrailingZeros(std::move(text));
}

struct Spec {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;
    char conversion = 0;
};

// One conversion of Format, padded and signed as printf does.
std::string Convert(const Spec& s, double value)
{
    const int precision = s.precision < 0 ? 6 : s.precision;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(s.conversion)));
    std::string body;
    if (lower == 'f')
        body = ToChars(value, std::chars_format::fixed, precision);
    else if (lower == 'e')
        body = ToChars(value, std::chars_format::scientific, precision);
    else
        body = GeneralForm(value, precision, s.alternate);
    if (!std::isfinite(value))
        body = ToChars(value, std::chars_format::general, 6);
    if (s.alternate && std::isfinite(value) && body.find('.') == std::string::npos) {
        const std::size_t e = body.find('e');
        body.insert(e == std::string::npos ? body.size() : e, 1, '.');
    }
    if (s.conversion != lower)
        for (char& c : body)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string sign;
    if (!body.empty() && body.front() == '-') {
        sign = "-";
        body.erase(0, 1);
    } else if (s.plus) {
        sign = "+";
    } else if (s.space) {
        sign = " ";
    }
    const std::size_t width = static_cast<std::size_t>(std::max(s.width, 0));
    const std::size_t length = sign.size() + body.size();
    if (length >= width)
        return sign + body;
    const std::size_t pad = width - length;
    if (s.left)
        return sign + body + std::string(pad, ' ');
    if (s.zero && std::isfinite(value))
        return sign + std::string(pad, '0') + body;
    return std::string(pad, ' ') + sign + body;
}

// Reads a conversion at pattern[i] == '%'; the index after it, or 0 when the
// characters there are no conversion of ours.
std::size_t ReadSpec(std::string_view pattern, std::size_t i, Spec& s)
{
    std::size_t j = i + 1;
    for (; j < pattern.size(); ++j) {
        const char c = pattern[j];
        if (c == '-')
            s.left = true;
        else if (c == '+')
            s.plus = true;
        else if (c == ' ')
            s.space = true;
        else if (c == '#')
            s.alternate = true;
        else if (c == '0')
            s.zero = true;
        else
            break;
    }
    // Bounded so that a width or precision from a file cannot ask for
    // megabytes of padding.
    auto number = [&](int& out) {
        int v = 0;
        while (j < pattern.size() && IsDigitChar(pattern[j])) {
            v = std::min(v * 10 + (pattern[j] - '0'), 999);
            ++j;
        }
        out = v;
    };
    number(s.width);
    if (j < pattern.size() && pattern[j] == '.') {
        ++j;
        number(s.precision);
    }
    if (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'L'))
        ++j;
    if (j < pattern.size() && std::string_view("fFeEgG").find(pattern[j]) != std::string_view::npos) {
        s.conversion = pattern[j];
        return j + 1;
    }
    return 0;
}

} // namespace

std::optional<Scanned> ScanPrefix(std::string_view text)
{
    std::string buf;
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (negative)
            buf.push_back('-');
        ++i;
    }
    // Where the first significant digit stands against the point decides,
    // with the exponent, whether a number beyond a double's range is huge
    // or tiny.
    int magnitude = 0;
    bool significant = false;
    bool point = false;
    std::size_t digits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigitChar(c)) {
            ++digits;
            if (c != '0')
                significant = true;
            if (!point && significant)
                ++magnitude;
            else if (point && !significant)
                --magnitude;
            buf.push_back(c);
        } else if (c == '.' && !point) {
            point = true;
            buf.push_back(c);
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        const bool expNegative = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            ++j;
        if (j < text.size() && IsDigitChar(text[j])) {
            buf.push_back('e');
            if (expNegative)
                buf.push_back('-');
            while (j < text.size() && IsDigitChar(text[j])) {
                buf.push_back(text[j]);
                exponent = std::min(exponent * 10 + (text[j] - '0'), 1000000L);
                ++j;
            }
            if (expNegative)
                exponent = -exponent;
            i = j;
        }
    }
    double value = 0.0;
    const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitude + exponent > 0)
            return std::nullopt;
        value = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != buf.data() + buf.size()) {
        return std::nullopt;
    }
    return Scanned{value, i};
}

std::optional<double> Scan(std::string_view text)
{
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    const auto s = ScanPrefix(text);
    if (!s || s->used != text.size())
        return std::nullopt;
    return s->value;
}

std::optional<float> ScanFloat(std::string_view text)
{
    const auto d = Scan(text);
    if (!d || std::fabs(*d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*d);
}

std::string Fixed(double value, int decimals)
{
    return ToChars(value, std::chars_format::fixed, decimals);
}

std::string General(double value, int precision)
{
    return GeneralForm(value, precision, false);
}

std::string Shortest(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string Shortest(float value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string Format(std::string_view pattern, const double* values, std::size_t count)
{
    std::string out;
    const double* next = values;
    const double* end = values + count;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out.push_back('%');
            i += 2;
            continue;
        }
        Spec spec;
        const std::size_t after = ReadSpec(pattern, i, spec);
        if (after == 0 || next == end) {
            out.push_back(c);
            ++i;
            continue;
        }
        out += Convert(spec, *next++);
        i = after;
    }
    return out;
}

} // namespace NumberText
