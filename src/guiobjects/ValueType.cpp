#include "guiobjects/ValueType.h"

#include "model/ValueFormat.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {

size_t SkipBlanks(std::string_view t)
{
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n'))
        ++i;
    return i;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<int64_t> ScanInt(std::string_view text)
{
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i]))
        return std::nullopt;
    // Accumulated negatively so that INT64_MIN itself fits.
    int64_t v = 0;
    bool overflow = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int d = text[i] - '0';
        if (v < (INT64_MIN + d) / 10)
            overflow = true;
        else
            v = v * 10 - d;
    }
    if (overflow)
        return negative ? INT64_MIN : INT64_MAX;
    if (negative)
        return v;
    return v == INT64_MIN ? INT64_MAX : -v;
}

std::optional<double> ScanDouble(std::string_view text)
{
    size_t i = SkipBlanks(text);
    std::string buf;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-')
            buf.push_back('-');
        ++i;
    }
    bool digits = false;
    while (i < text.size() && IsDigit(text[i])) {
        buf.push_back(text[i++]);
        digits = true;
    }
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        const size_t mark = buf.size();
        buf.push_back('.');
        ++i;
        bool fraction = false;
        while (i < text.size() && IsDigit(text[i])) {
            buf.push_back(text[i++]);
            fraction = true;
        }
        if (!fraction)
            buf.resize(mark);
        digits = digits || fraction;
    }
    if (!digits)
        return std::nullopt;
    // An exponent counts only when digits follow it ("2e" is 2, "2e3dB" 2000).
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            exp.push_back(text[j++]);
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                exp.push_back(text[j++]);
            buf += exp;
        }
    }
    double d = 0.0;
    const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the nearest end, or zero.
        const bool neg = buf[0] == '-';
        const size_t e = buf.find('e');
        const bool tiny = e != std::string::npos && e + 1 < buf.size() && buf[e + 1] == '-';
        return tiny ? (neg ? -0.0 : 0.0) : (neg ? -HUGE_VAL : HUGE_VAL);
    }
    if (r.ec != std::errc())
        return std::nullopt;
    return d;
}

int64_t SaturateInt64(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return INT64_MAX;
    if (d <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(d);
}

int32_t SaturateInt32(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t TruncScaled(double d, int scale)
{
    const double v = d * static_cast<double>(scale);
    if (!std::isfinite(v))
        return SaturateInt32(SaturateInt64(v));
    const double nearest = std::round(v);
    if (std::abs(v - nearest) <= 1e-9 * std::max(1.0, std::abs(v)))
        return SaturateInt32(SaturateInt64(nearest));
    return SaturateInt32(SaturateInt64(v));
}

template <class T> std::optional<T> ScanValue(std::string_view text)
{
    using VT = ValueTraits<T>;
    if constexpr (std::is_same_v<T, char> || std::is_same_v<T, int>) {
        const auto n = ScanInt(text);
        if (!n)
            return std::nullopt;
        return VT::FromWhole(*n);
    } else {
        const auto d = ScanDouble(text);
        if (!d)
            return std::nullopt;
        return VT::FromShown(*d);
    }
}

template <class T> void AppendValueText(std::string& out, ElementOf<T> element)
{
    if constexpr (std::is_same_v<T, char>) {
        out.push_back(element);
    } else if constexpr (std::is_same_v<T, int>) {
        if (element != INT_MIN)
            out += std::to_string(element);
    } else if constexpr (std::is_same_v<T, float>) {
        // "%.10g" without the process locale, which a toolkit may have set to a decimal comma.
        char buf[64];
        const auto r =
            std::to_chars(buf, buf + sizeof buf, static_cast<double>(element), std::chars_format::general, 10);
        out.append(buf, r.ptr);
    } else if constexpr (T::scale == 1000) {
        FormatThousandths(out, element);
    } else if constexpr (T::scale == 100) {
        FormatHundredths(out, element);
    } else {
        FormatTenths(out, element);
    }
}

#define VELTANO_VALUE_TYPE(T)                                                                                          \
    template std::optional<T> ScanValue<T>(std::string_view);                                                          \
    template void AppendValueText<T>(std::string&, ElementOf<T>);
VELTANO_VALUE_TYPE(char)
VELTANO_VALUE_TYPE(int)
VELTANO_VALUE_TYPE(float)
VELTANO_VALUE_TYPE(spec_dataobj::gain)
VELTANO_VALUE_TYPE(spec_dataobj::quali)
VELTANO_VALUE_TYPE(spec_dataobj::temp)
VELTANO_VALUE_TYPE(spec_dataobj::voltage)
#undef VELTANO_VALUE_TYPE
