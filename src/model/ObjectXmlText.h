#pragma once
// Inside the object-list readers: scanning the texts of values, attributes and
// names, built into the callers (a list holds millions of numbers). Each
// reader's source includes it; nothing outside src/model does.

#include "model/ObjectXml.h"

#include "foundation/Log.h"
#include "foundation/XmlEscape.h"
#include "model/FuncCodeTable.h"
#include "model/IdRelationTable.h"
#include "model/ObjectXml.h"
#include "model/ObjectXmlScan.h"
#include "model/SpecDataObj.h"
#include "model/ValueFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace {

// ---------------------------------------------------------------- text scans

// Blank text (only characters up to the space) counts as no text. Bytes are
// compared unsigned, so UTF-8 and Latin-1 bytes are never taken for blanks.
inline bool IsBlank(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) > 0x20)
            return false;
    return true;
}

inline std::string_view Trim(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
        s.remove_suffix(1);
    return s;
}

using objectxml::LightNode;

// The scanners of numbers below are built into their callers: a list holds
// millions of numbers, and a value handed back through memory from a call
// is read back before its store has landed, which costs more than the scan.
#define OX_INLINE [[gnu::always_inline]] inline

// The readers below take either node type: a DOM node, or a node of the
// one-pass reader's small tree, which offers the same calls.

// The element's character data, or nothing when it is blank.
template <class X> OX_INLINE std::optional<std::string_view> TextOf(const X& n)
{
    std::string_view s;
    if constexpr (std::is_same_v<X, LightNode>)
        s = n.child_text(); // its length is known
    else
        s = n.child_value();
    if (IsBlank(s))
        return std::nullopt;
    return s;
}

// A decimal integer with optional sign; trailing text is ignored as a scanner
// would. Numbers up to 4294967295 are accepted and taken modulo 2^32, so that
// a value written unsigned ("%u" of -1) reads back as the same 32-bit word.
OX_INLINE std::optional<int> ScanInt(std::string_view s)
{
    // Leading blanks only: the digits end at the first other character.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    bool neg = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    // The digits up to the first other character; past 32 bits the number
    // is refused as soon as it is seen.
    if (s.empty() || s.front() < '0' || s.front() > '9')
        return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (neg && v > 0x80000000ull)
        return std::nullopt;
    const uint32_t w = neg ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
    return static_cast<int>(w);
}

inline std::optional<int> ScanHex(std::string_view s)
{
    uint64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (r.ec != std::errc() || r.ptr == s.data())
        return std::nullopt;
    return static_cast<int>(static_cast<uint32_t>(v));
}

// A plain decimal (digits, then a separator and digits) of at most 15
// digits, as the writers put them: its digits as a whole number and the
// power of ten to divide it by are exact doubles, so one division gives the
// correctly rounded value, the one the general reader gives. Anything else
// (an exponent, more digits, no digit before the separator): nothing.
OX_INLINE std::optional<double> ScanPlainDecimal(std::string_view s)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool neg = p < end && *p == '-';
    if (neg)
        ++p;
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    if (p < end && (*p == '.' || *p == ',')) {
        ++p;
        while (p < end && *p >= '0' && *p <= '9') {
            digits = digits * 10 + static_cast<uint64_t>(*p++ - '0');
            ++count;
            ++fraction;
        }
    }
    if (count > 15 || (p < end && (*p == 'e' || *p == 'E')))
        return std::nullopt;
    const double v = static_cast<double>(digits) / kPowers[fraction];
    return neg ? -v : v;
}

// Any other decimal (see ScanDouble), already trimmed and without its '+'.
inline std::optional<double> ScanGeneralDouble(std::string_view s)
{
    std::string comma;
    if (s.find(',') != std::string_view::npos) {
        comma.assign(s);
        for (char& c : comma)
            if (c == ',')
                c = '.';
        s = comma;
    }
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr == s.data())
        return std::nullopt;
    return v;
}

// A decimal number; a comma is taken as the decimal separator. The plain
// decimals the writers put are read in place, any other form by the
// general reader.
OX_INLINE std::optional<double> ScanDouble(std::string_view s)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (auto plain = ScanPlainDecimal(s))
        return plain;
    return ScanGeneralDouble(s);
}

// A count from a file: a non-negative decimal within the bound.
OX_INLINE std::optional<int> ScanCount(std::string_view s)
{
    auto v = ScanInt(s);
    if (!v || *v < 0 || *v > kMaxXmlElementCount)
        return std::nullopt;
    return v;
}

// Names are compared a character at a time against the literal, its end
// included: the comparison stops at the first difference and needs no
// length scan of the name (an object list holds millions of them).
template <size_t N> bool Is(const char* s, const char (&lit)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (s[i] != lit[i])
            return false;
    return true;
}

// The one-pass reader's names come with their lengths.
template <size_t N> bool Is(std::string_view s, const char (&lit)[N])
{
    return s.size() == N - 1 && std::memcmp(s.data(), lit, N - 1) == 0;
}

// The first character of a name, NUL for an empty one.
inline char First(const char* s)
{
    return s[0];
}

inline char First(std::string_view s)
{
    return s.empty() ? '\0' : s[0];
}

// An attribute's value: a DOM attribute's is measured, the one-pass
// reader's comes with its length.
inline std::string_view ValueOf(const pugi::xml_attribute& a)
{
    return a.value();
}

inline std::string_view ValueOf(const objectxml::LightAttribute& a)
{
    return a.value();
}

// The value of the first attribute of that name, or nothing.
template <size_t N, class X> std::optional<std::string_view> AttrValue(const X& n, const char (&name)[N])
{
    for (auto a = n.first_attribute(); a; a = a.next_attribute())
        if (Is(a.name(), name))
            return ValueOf(a);
    return std::nullopt;
}

template <size_t N, class X> int IntAttr(const X& n, const char (&name)[N])
{
    const auto v = AttrValue(n, name);
    if (!v)
        return 0;
    return ScanInt(*v).value_or(0);
}

// The attributes of an `object` element, read in one pass; the first of a
// name counts.
struct ObjectAttrs {
    std::optional<std::string_view> id;
    std::optional<std::string_view> sid;
    std::optional<std::string_view> name;
    std::string_view dtype; // none: empty
    bool hasDtype = false;

    ObjectAttrs() = default;
    template <class X> explicit ObjectAttrs(const X& n) { Read(n.first_attribute()); }
    // From a start tag's attributes, before its element is built.
    explicit ObjectAttrs(objectxml::LightAttribute first) { Read(first); }
    template <class A> void Read(A a)
    {
        for (; a; a = a.next_attribute()) {
            const auto an = a.name();
            std::optional<std::string_view>* slot = Is(an, "id")     ? &id
                                                    : Is(an, "sid")  ? &sid
                                                    : Is(an, "name") ? &name
                                                                     : nullptr;
            if (slot) {
                if (!*slot)
                    *slot = ValueOf(a);
            } else if (!hasDtype && Is(an, "dtype")) {
                dtype = ValueOf(a);
                hasDtype = true;
            }
        }
    }
    OX_INLINE static int Int(const std::optional<std::string_view>& v) { return v ? ScanInt(*v).value_or(0) : 0; }
    uint32_t Key() const { return ObjectKey::Make(static_cast<uint16_t>(Int(id)), static_cast<uint16_t>(Int(sid))); }
};

// Float to int truncated toward zero; out-of-range values saturate instead of
// being undefined.
inline int TruncToInt(double f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (f <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

// A scaled value (text x scale, in single precision) to its stored integer.
// Truncated toward zero, except that a product lying within a few float steps
// of a whole number is taken as that number: "-2.047" x 1000 gives
// -2046.9999 in single precision, and truncating that float noise would turn
// every write and read of a file into a drift of one unit.
inline int ScaledToInt(float x)
{
    const float r = std::nearbyint(x);
    const float ax = std::fabs(x);
    // The step to the next float up, as nextafter gives it (its bits plus one).
    const float tolerance = 4.0f * (std::bit_cast<float>(std::bit_cast<uint32_t>(ax) + 1u) - ax);
    if (std::fabs(x - r) <= tolerance)
        return TruncToInt(r);
    return TruncToInt(x);
}

// The character code of a `char` element's text as a signed byte. One
// character: its byte. Two characters: a decimal number, or one of the
// escapes "\a".."\r" that older files hold. Longer: hexadecimal after "0x" or
// "\x", else decimal.
inline std::optional<int> CharCode(std::string_view s)
{
    std::optional<int> v;
    if (s.size() == 1) {
        v = static_cast<unsigned char>(s[0]);
    } else if (s.size() == 2 && s[0] == '\\') {
        const char* p = std::strchr("abtnvfr", s[1]);
        if (p && s[1] != '\0')
            v = 7 + static_cast<int>(p - "abtnvfr");
    } else if (s.size() == 2) {
        v = ScanInt(s);
    } else if ((s[0] == '0' || s[0] == '\\') && (s[1] == 'x' || s[1] == 'X')) {
        v = ScanHex(s.substr(2));
    } else {
        v = ScanInt(s);
    }
    if (!v)
        return std::nullopt;
    return static_cast<int>(static_cast<signed char>(static_cast<uint8_t>(*v & 0xFF)));
}

// The shifted code of a function name, -1 for none. The objects of a list
// name a few functions over and over: the names found last on this thread
// are tried before the table is searched.
inline int64_t FuncCode(std::string_view name)
{
    struct Found {
        std::string name; // only names the table holds: a file's text may be long
        int64_t code = -1;
    };
    thread_local std::array<Found, 4> found;
    thread_local size_t next = 0;
    for (const Found& f : found)
        if (!f.name.empty() && f.name == name)
            return f.code;
    const int64_t code = FuncCodeTable::Get().FindName(name);
    if (code >= 0) {
        found[next] = {std::string(name), code};
        next = (next + 1) % found.size();
    }
    return code;
}

} // namespace
