#include "model/ObjectXml.h"

#include "model/FuncCodeTable.h"
#include "model/IdRelationTable.h"
#include "model/ObjectXmlScan.h"
#include "model/SpecDataObj.h"
#include "model/ValueFormat.h"

#include "foundation/Log.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <algorithm>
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
bool IsBlank(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) > 0x20)
            return false;
    return true;
}

std::string_view Trim(std::string_view s)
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

std::optional<int> ScanHex(std::string_view s)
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
std::optional<double> ScanGeneralDouble(std::string_view s)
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
char First(const char* s)
{
    return s[0];
}

char First(std::string_view s)
{
    return s.empty() ? '\0' : s[0];
}

// An attribute's value: a DOM attribute's is measured, the one-pass
// reader's comes with its length.
std::string_view ValueOf(const pugi::xml_attribute& a)
{
    return a.value();
}

std::string_view ValueOf(const objectxml::LightAttribute& a)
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
    uint32_t Key() const
    {
        return ObjectKey::Make(static_cast<uint16_t>(Int(id)), static_cast<uint16_t>(Int(sid)));
    }
};

// Float to int truncated toward zero; out-of-range values saturate instead of
// being undefined.
int TruncToInt(double f)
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
int ScaledToInt(float x)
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
std::optional<int> CharCode(std::string_view s)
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
int64_t FuncCode(std::string_view name)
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

// ---------------------------------------------------------------- value conversions

// What each value element kind gives for an object of element type T and scale s.
template <class T> T FromInt(int n, int scale)
{
    if constexpr (std::is_same_v<T, char>)
        return static_cast<char>(static_cast<uint8_t>(n & 0xFF));
    else if constexpr (std::is_same_v<T, int>)
        return scale == 1 ? n : static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(n) * scale));
    else
        return static_cast<float>(n);
}

template <class T> T FromFloat(double d, int scale)
{
    const float f = static_cast<float>(d);
    if constexpr (std::is_same_v<T, char>)
        return static_cast<char>(static_cast<uint8_t>(TruncToInt(f) & 0xFF));
    else if constexpr (std::is_same_v<T, int>)
        return scale == 1 ? TruncToInt(f) : ScaledToInt(f * static_cast<float>(scale));
    else
        return f;
}

template <class T> T FromCharCode(int code, int scale)
{
    if constexpr (std::is_same_v<T, char>)
        return static_cast<char>(static_cast<uint8_t>(code & 0xFF));
    else if constexpr (std::is_same_v<T, int>)
        return scale == 1 ? code : TruncToInt(static_cast<float>(code) * static_cast<float>(scale));
    else
        return static_cast<float>(code);
}

// The kind of a value element: `temp` and `voltage` are what older writers
// put for those sub-types; they hold the same text as a `float` element.
enum class ValueKind { None, Int, Char, Float };

template <class Name> ValueKind KindOfName(const Name& t)
{
    switch (First(t)) {
    case 'i':
        return Is(t, "int") ? ValueKind::Int : ValueKind::None;
    case 'c':
        return Is(t, "char") ? ValueKind::Char : ValueKind::None;
    case 'f':
        return Is(t, "float") ? ValueKind::Float : ValueKind::None;
    case 't':
        return Is(t, "temp") ? ValueKind::Float : ValueKind::None;
    case 'v':
        return Is(t, "voltage") ? ValueKind::Float : ValueKind::None;
    default:
        return ValueKind::None;
    }
}

template <class X> ValueKind KindOf(const X& n)
{
    if (n.type() != pugi::node_element)
        return ValueKind::None;
    return KindOfName(n.name());
}

template <class X> bool IsValueElement(const X& n)
{
    return KindOf(n) != ValueKind::None;
}

// A value element of that kind with that text (none: blank) into `dest`. -1
// for no value element; 0 when the text is blank or unreadable (dest
// unchanged); 1 when stored.
template <class T> OX_INLINE int StoreTyped(ValueKind kind, std::optional<std::string_view> text, T& dest, int scale)
{
    if (kind == ValueKind::None)
        return -1;
    if (!text)
        return 0;
    if (kind == ValueKind::Int) {
        if (auto v = ScanInt(*text)) {
            dest = FromInt<T>(*v, scale);
            return 1;
        }
    } else if (kind == ValueKind::Char) {
        if (auto v = CharCode(*text)) {
            dest = FromCharCode<T>(*v, scale);
            return 1;
        }
    } else if (auto v = ScanDouble(*text)) {
        dest = FromFloat<T>(*v, scale);
        return 1;
    }
    return 0;
}

// One value element into `dest`, as StoreTyped.
template <class T, class X> int ReadTypedValue(const X& n, T& dest, int scale)
{
    const ValueKind kind = KindOf(n);
    if (kind == ValueKind::None)
        return -1;
    return StoreTyped(kind, TextOf(n), dest, scale);
}

template <class X> X FirstElement(const X& n)
{
    for (X c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return X{};
}

// The budget and the refusals of one element. The one-pass reader records no
// reason: when it cannot go on, the document reader reads the text again and
// records its own.
bool ChargeAt(ObjectXmlParse& parse, size_t units, const pugi::xml_node& at)
{
    return parse.Charge(units, at);
}

bool ChargeAt(ObjectXmlParse& parse, size_t units, const LightNode&)
{
    return parse.TryCharge(units);
}

void FailAt(ObjectXmlParse& parse, const std::string& why, const pugi::xml_node& at)
{
    parse.Fail(why, at);
}

void FailAt(ObjectXmlParse&, const std::string&, const LightNode&) {}

// Length objects hold metres in the installed lists; with the unit in feet
// their limits and default are shown and kept in whole feet.
template <class T> T ToFeet(T v, int scale)
{
    if constexpr (std::is_same_v<T, float>) {
        return static_cast<float>(RoundViaInt(MetersToFeet(v)));
    } else if constexpr (std::is_same_v<T, char>) {
        const int r = static_cast<int>(RoundViaInt(MetersToFeet(static_cast<signed char>(v))));
        return static_cast<char>(static_cast<uint8_t>(r & 0xFF));
    } else {
        if (scale == 1)
            return static_cast<int>(RoundViaInt(MetersToFeet(v)));
        const float m = static_cast<float>(v) / static_cast<float>(scale);
        const float feet = static_cast<float>(RoundViaInt(MetersToFeet(m)));
        return TruncToInt(feet * static_cast<float>(scale));
    }
}

// ---------------------------------------------------------------- initial data

// What the children of an `initial` element do, one call per child: from
// position 0 on, each writes the elements it stands for while there are
// positions left.
template <class T> class InitFill {
public:
    InitFill(ObjectT<T>& o, int scale) : o_(o), c_(o.GetCount()), scale_(scale) {}

    // The position reached: the result of the read.
    int Position() const { return i_; }

    // The field a reference child (`def`, `min`, `max`, `init`) names.
    template <class Name> bool Reference(const Name& name, T& out) const
    {
        if (Is(name, "def"))
            out = o_.def();
        else if (Is(name, "min"))
            out = o_.min();
        else if (Is(name, "max"))
            out = o_.max();
        else if (Is(name, "init"))
            out = o_.init();
        else
            return false;
        return true;
    }
    void Repeat(T v, int64_t times)
    {
        for (int64_t k = 0; k < times && i_ < c_; ++k)
            Put(v);
    }
    // The bytes of a `string` text, each as a character code.
    void Bytes(std::string_view bytes)
    {
        for (char b : bytes) {
            if (i_ >= c_)
                return;
            Put(FromCharCode<T>(static_cast<signed char>(b), scale_));
        }
    }
    void RepeatBytes(std::string_view bytes, int times)
    {
        for (int k = 0; k < times && i_ < c_; ++k)
            Bytes(bytes);
    }
    // The decimal numbers of a `string2` text, split at commas.
    void Numbers(std::string_view list)
    {
        size_t pos = 0;
        while (pos <= list.size() && i_ < c_) {
            size_t comma = list.find(',', pos);
            if (comma == std::string_view::npos)
                comma = list.size();
            std::string_view part = Trim(list.substr(pos, comma - pos));
            if (!part.empty())
                if (auto v = ScanInt(part))
                    Put(FromInt<T>(*v, scale_));
            pos = comma + 1;
        }
    }
    // A value element: its position is taken also beyond the count.
    void Value(ValueKind kind, std::optional<std::string_view> text)
    {
        if (i_ < c_) {
            T v = o_.data[static_cast<size_t>(i_)];
            StoreTyped(kind, text, v, scale_);
            o_.data[static_cast<size_t>(i_)] = v;
        }
        ++i_;
    }
    // A value element standing for `times` positions, read once for all:
    // what a value element gives does not depend on the value it replaces.
    // A blank or unreadable one consumes its positions and keeps their values.
    void RepeatValue(ValueKind kind, std::optional<std::string_view> text, int times)
    {
        T v{};
        if (StoreTyped(kind, text, v, scale_) > 0)
            Repeat(v, times);
        else if (i_ < c_)
            i_ = static_cast<int>(std::min<int64_t>(c_, int64_t{i_} + times));
    }

private:
    void Put(T v) { o_.data[static_cast<size_t>(i_++)] = v; }

    ObjectT<T>& o_;
    const int c_;
    const int scale_;
    int i_ = 0;
};

template <class T, class X> int ReadInitData(InitFill<T>& fill, const X& initial)
{
    for (X n = initial.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const auto name = n.name();
        T ref{};
        if (fill.Reference(name, ref)) {
            fill.Repeat(ref, 1);
        } else if (Is(name, "string")) {
            if (auto t = TextOf(n))
                fill.Bytes(*t);
        } else if (Is(name, "string2")) {
            if (auto t = TextOf(n))
                fill.Numbers(*t);
        } else if (Is(name, "multiple")) {
            int times = IntAttr(n, "count");
            X first = FirstElement(n);
            if (!first || times <= 0)
                continue;
            if (fill.Reference(first.name(), ref)) {
                fill.Repeat(ref, times);
            } else if (Is(first.name(), "string")) {
                if (auto t = TextOf(first))
                    fill.RepeatBytes(*t, times);
            } else if (Is(first.name(), "string2")) {
                if (auto t = TextOf(first))
                    fill.Numbers(*t);
            } else if (IsValueElement(first)) {
                fill.RepeatValue(KindOf(first), TextOf(first), times);
            }
        } else if (IsValueElement(n)) {
            fill.Value(KindOf(n), TextOf(n));
        }
    }
    return fill.Position();
}

// ---------------------------------------------------------------- writing

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of a valid UTF-8 sequence at s[0], 0 when it is not one.
size_t Utf8Length(std::string_view s)
{
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    size_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n)
        return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

void Tag(std::string& out, const char* name, std::string_view text)
{
    out += '<';
    out += name;
    out += '>';
    AppendXmlEscaped(out, text, false);
    out += "</";
    out += name;
    out += '>';
}

const char* DtypeName(const ObjectO& o)
{
    if (o.dtype() == DT_STRING)
        return "string";
    if (dynamic_cast<const ObjectT<int>*>(&o)) {
        switch (o.dtype()) {
        case DT_GAIN:
            return "gain";
        case DT_QUALI:
            return "quali";
        case DT_TEMP:
            return "temp";
        case DT_VOLTAGE:
            return "voltage";
        default:
            return "int";
        }
    }
    return o.TypeName();
}

// One value element as written. Bytes outside the printable ASCII range are
// written in the "\x%02x" form, which every reader reads back to the same
// byte and which keeps the document valid UTF-8.
void ValueElement(std::string& out, char v, uint16_t)
{
    const unsigned byte = static_cast<unsigned char>(v);
    out += "<char>";
    if (byte >= 33 && byte <= 126)
        AppendXmlEscaped(out, CharToCEscape(static_cast<signed char>(v)), false);
    else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", byte);
        out += buf;
    }
    out += "</char>";
}

void ValueElement(std::string& out, int v, uint16_t dtype)
{
    // Every scaled sub-type is written as a `float` element of its scaled
    // text: temp and voltage too, so that any reader gets them back.
    if (dtype >= DT_GAIN && dtype <= DT_VOLTAGE) {
        out += "<float>";
        out += FormatTagged(dtype, v);
        out += "</float>";
    } else {
        out += "<int>";
        out += std::to_string(v);
        out += "</int>";
    }
}

void ValueElement(std::string& out, float v, uint16_t)
{
    out += "<float>";
    out += FloatToText(v);
    out += "</float>";
}

template <class T> bool SameValue(T a, T b)
{
    return a == b;
}

template <class T> std::string InitDataOf(const ObjectT<T>& o)
{
    std::string out;
    if constexpr (std::is_same_v<T, char>) {
        if (o.dtype() == DT_STRING) {
            if (o.data.empty())
                return out;
            out += "<initial><string2>";
            for (size_t i = 0; i < o.data.size(); ++i) {
                if (i)
                    out += ',';
                out += std::to_string(static_cast<unsigned char>(o.data[i]));
            }
            out += "</string2></initial>";
            return out;
        }
    }
    out += "<initial>";
    const uint16_t scaledType = std::is_same_v<T, int> ? o.dtype() : static_cast<uint16_t>(DT_PLAIN);
    size_t i = 0;
    while (i < o.data.size()) {
        size_t j = i + 1;
        while (j < o.data.size() && SameValue(o.data[j], o.data[i]))
            ++j;
        const size_t run = j - i;
        if (run >= 3) {
            out += "<multiple count=\"" + std::to_string(run) + "\">";
            ValueElement(out, o.data[i], scaledType);
            out += "</multiple>";
        } else {
            for (size_t k = i; k < j; ++k)
                ValueElement(out, o.data[k], scaledType);
        }
        i = j;
    }
    out += "</initial>";
    return out;
}

} // namespace

namespace {

// The children of an `object` element, told apart by their first letter and
// then by one or two whole-name comparisons: a list holds a dozen of them per
// object.
enum class Child {
    Other, Count, Initial, Maxcount, Min, Max, Def, Init, Readable, Writeable,
    Virtual, Sysparam, Autosave, Preset, Storable, Mark, In, Out, Ch, Spk, Fn
};

template <class Name> Child ClassifyChild(const Name& t)
{
    switch (First(t)) {
    case 'a':
        return Is(t, "autosave") ? Child::Autosave : Child::Other;
    case 'c':
        return Is(t, "count") ? Child::Count : Is(t, "ch") ? Child::Ch : Child::Other;
    case 'd':
        return Is(t, "def") ? Child::Def : Child::Other;
    case 'f':
        return Is(t, "fn") ? Child::Fn : Child::Other;
    case 'i':
        return Is(t, "initial") ? Child::Initial
               : Is(t, "init")  ? Child::Init
               : Is(t, "in")    ? Child::In
                                : Child::Other;
    case 'm':
        return Is(t, "maxcount") ? Child::Maxcount
               : Is(t, "min")    ? Child::Min
               : Is(t, "max")    ? Child::Max
               : Is(t, "mark")   ? Child::Mark
                                 : Child::Other;
    case 'o':
        return Is(t, "out") ? Child::Out : Child::Other;
    case 'p':
        return Is(t, "preset") ? Child::Preset : Child::Other;
    case 'r':
        return Is(t, "readable") ? Child::Readable : Child::Other;
    case 's':
        return Is(t, "sysparam") ? Child::Sysparam
               : Is(t, "storable") ? Child::Storable
               : Is(t, "spk")      ? Child::Spk
                                   : Child::Other;
    case 'v':
        return Is(t, "virtual") ? Child::Virtual : Child::Other;
    case 'w':
        return Is(t, "writeable") ? Child::Writeable : Child::Other;
    default:
        return Child::Other;
    }
}

} // namespace

// ---------------------------------------------------------------- ObjectT<T>

template <class T> int ObjectT<T>::ReadXml(const pugi::xml_node& element, ObjectXmlReader& reader)
{
    return ReadXmlFrom(element, reader.attributes ? reader.attributes : element, reader);
}

template <class T> class ObjectT<T>::XmlFill {
public:
    XmlFill(ObjectT& o, ObjectXmlReader& reader)
        : o_(o), reader_(reader), scale_(std::is_same_v<T, int> ? reader.scale : 1),
          // A live object's description stays as it is (and shared): only a
          // full read makes it the object's own and fills it.
          w_(reader.valuesOnly ? nullptr : &o.MutableD()), d_(o.D())
    {
    }

    // Whether the read fills the description (a full read).
    bool Full() const { return w_ != nullptr; }
    int Scale() const { return scale_; }

    // The element's own attributes, on a full read; then Begin.
    void Attributes(const ObjectAttrs& a)
    {
        o_.id = static_cast<uint16_t>(ObjectAttrs::Int(a.id));
        o_.sid = static_cast<uint16_t>(ObjectAttrs::Int(a.sid));
        if (a.name)
            w_->name.assign(a.name->data(), a.name->size());
        else
            w_->name.clear();
    }
    void Begin() { lengthObject_ = reader_.lengthUnit == LU_FEET && IdRelationTable::Contains(o_.id, o_.sid); }

    // `count`; false when the budget (charged through `charge`) refuses it.
    template <class Charge> bool Count(std::optional<std::string_view> text, Charge&& charge)
    {
        auto count = text ? ScanCount(*text) : std::nullopt;
        if (!count)
            return true;
        // A live object keeps its description: a fixed count stays, a
        // variable one follows the same bound as any stored value.
        if (!w_ && (d_.maxcount < 0 || *count > d_.maxcount))
            return true;
        // Every growth is paid for, also when the vector would still have
        // the capacity: a count going up and down must not cost time
        // without bound either.
        const size_t wanted = static_cast<size_t>(*count);
        if (wanted > o_.data.size() && reader_.parse && !charge(wanted - o_.data.size()))
            return false;
        o_.data.resize(wanted, d_.def);
        return true;
    }
    // `initial`: the filler of its children, then Filled with its position.
    InitFill<T> Initial()
    {
        if (!initGiven_ && w_)
            w_->init = w_->def;
        return InitFill<T>(o_, scale_);
    }
    void Filled(int position) { filled_ = position; }

    // The children below describe the object: a full read only.
    void Maxcount(std::optional<std::string_view> text)
    {
        if (w_ && text)
            if (auto v = ScanInt(*text))
                w_->maxcount = *v < 0 ? -1 : std::min(*v, kMaxXmlElementCount);
    }
    // `min`, `max` or `def` with the kind and text of its first element
    // (kind None: no value element there).
    void Limit(Child tag, ValueKind kind, std::optional<std::string_view> text)
    {
        if (!w_)
            return;
        T& field = tag == Child::Min ? w_->min : tag == Child::Max ? w_->max : w_->def;
        T v = field;
        if (StoreTyped(kind, text, v, scale_) > 0)
            field = lengthObject_ ? ToFeet(v, scale_) : v;
    }
    void Init(ValueKind kind, std::optional<std::string_view> text)
    {
        if (!w_)
            return;
        StoreTyped(kind, text, w_->init, scale_);
        initGiven_ = true;
    }
    // A child without content that counts: a flag, `in` or `out`.
    void Flag(Child tag)
    {
        if (!w_)
            return;
        switch (tag) {
        case Child::Readable:
            o_.flags |= OF_READABLE;
            break;
        case Child::Writeable:
            o_.flags |= OF_WRITEABLE;
            break;
        case Child::Virtual:
            o_.flags |= OF_VIRTUAL;
            break;
        case Child::Sysparam:
            o_.flags |= OF_SYSPARAM;
            break;
        case Child::Autosave:
            o_.flags |= OF_AUTOSAVE;
            break;
        case Child::Preset:
            o_.flags |= OF_PRESET;
            break;
        case Child::Storable:
            o_.flags |= OF_STORABLE;
            break;
        case Child::In:
            o_.in = 1;
            break;
        case Child::Out:
            o_.in = 0;
            break;
        default:
            break;
        }
    }
    void Mark(int m)
    {
        if (w_)
            o_.mark = static_cast<uint8_t>(m);
    }
    void Ch(int c)
    {
        if (w_)
            o_.ch = static_cast<uint8_t>(c & 0x7F);
    }
    void Spk(int incId, int incSid)
    {
        if (!w_)
            return;
        w_->inc_id = static_cast<int8_t>(static_cast<uint8_t>(incId));
        w_->inc_sid = static_cast<int8_t>(static_cast<uint8_t>(incSid));
    }
    void Fn(std::optional<std::string_view> text)
    {
        if (!w_ || !text)
            return;
        const int64_t code = FuncCode(*text);
        if (code >= 0)
            o_.fn |= static_cast<uint8_t>(code >> 16);
    }

    // After the last child: what no child gave is the default.
    void Finish()
    {
        if (!initGiven_ && w_)
            w_->init = w_->def;
        for (size_t k = static_cast<size_t>(std::max(filled_, 0)); k < o_.data.size(); ++k)
            o_.data[k] = d_.def;
    }

private:
    ObjectT& o_;
    ObjectXmlReader& reader_;
    const int scale_;
    Desc* const w_;
    const Desc& d_;
    bool lengthObject_ = false;
    bool initGiven_ = false;
    int filled_ = 0;
};

template <class T>
template <class X>
int ObjectT<T>::ReadXmlFrom(const X& element, const X& attrs, ObjectXmlReader& reader)
{
    XmlFill fill(*this, reader);
    if (fill.Full())
        fill.Attributes(ObjectAttrs(attrs));
    fill.Begin();
    // The kind and text of a child's first element.
    auto firstValue = [](const X& n, ValueKind& kind, std::optional<std::string_view>& text) {
        kind = ValueKind::None;
        if (X first = FirstElement(n)) {
            kind = KindOf(first);
            if (kind != ValueKind::None)
                text = TextOf(first);
        }
    };

    for (X n = element.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const Child tag = ClassifyChild(n.name());
        ValueKind kind;
        std::optional<std::string_view> text;
        switch (tag) {
        case Child::Count:
            if (!fill.Count(TextOf(n), [&](size_t units) { return ChargeAt(*reader.parse, units, n); }))
                return OX_FAILED;
            break;
        case Child::Initial: {
            InitFill<T> init = fill.Initial();
            fill.Filled(ReadInitData(init, n));
            break;
        }
        case Child::Maxcount:
            fill.Maxcount(TextOf(n));
            break;
        case Child::Min:
        case Child::Max:
        case Child::Def:
            firstValue(n, kind, text);
            fill.Limit(tag, kind, text);
            break;
        case Child::Init:
            firstValue(n, kind, text);
            fill.Init(kind, text);
            break;
        case Child::Mark:
            fill.Mark(IntAttr(n, "m"));
            break;
        case Child::Ch:
            fill.Ch(IntAttr(n, "c"));
            break;
        case Child::Spk:
            if (fill.Full())
                fill.Spk(IntAttr(n, "inc_id"), IntAttr(n, "inc_sid"));
            break;
        case Child::Fn:
            fill.Fn(TextOf(n));
            break;
        case Child::Other:
            break;
        default:
            fill.Flag(tag);
            break;
        }
    }
    fill.Finish();
    return OX_OK;
}

template <class T> std::string ObjectT<T>::WriteXml(bool full, bool relative) const
{
    std::string out;
    const Desc& d = D();
    const int inc_id = d.inc_id, inc_sid = d.inc_sid;
    const uint16_t dtype = d.dtype;
    int wid = id, wsid = sid;
    if (relative && inc_id != 0)
        wid = id - ch * inc_id;
    if (relative && inc_sid != 0)
        wsid = sid - ch * inc_sid;
    out += "<object name=\"";
    AppendXmlEscaped(out, d.name, true);
    out += "\" id=\"" + std::to_string(wid) + "\" sid=\"" + std::to_string(wsid) + "\" dtype=\"";
    out += DtypeName(*this);
    out += "\">";
    const uint16_t scaledType = std::is_same_v<T, int> ? dtype : static_cast<uint16_t>(DT_PLAIN);
    if (full) {
        static const char* const flagNames[7] = {"readable", "writeable", "virtual", "sysparam",
                                                 "autosave", "preset",    "storable"};
        for (int b = 0; b < 7; ++b)
            if (flags & (1u << b))
                out += "<" + std::string(flagNames[b]) + "/>";
        if (mark)
            out += "<mark m=\"" + std::to_string(mark) + "\"/>";
        out += in ? "<in/>" : "<out/>";
        out += "<ch c=\"" + std::to_string(ch & 0x7F) + "\"/>";
        out += "<spk inc_id=\"" + std::to_string(inc_id) + "\" inc_sid=\"" + std::to_string(inc_sid) + "\"/>";
        const std::string fnName = FuncCodeTable::Get().NameOf(fn);
        if (!fnName.empty())
            Tag(out, "fn", fnName);
    }
    out += "<count>" + std::to_string(data.size()) + "</count>";
    if (full) {
        if (dtype != DT_STRING) {
            out += "<min>";
            ValueElement(out, d.min, scaledType);
            out += "</min><max>";
            ValueElement(out, d.max, scaledType);
            out += "</max>";
        }
        out += "<def>";
        ValueElement(out, d.def, scaledType);
        out += "</def><init>";
        ValueElement(out, d.init, scaledType);
        out += "</init>";
    }
    out += "\n";
    out += InitDataOf(*this);
    out += "</object>";
    return out;
}

template int ObjectT<char>::ReadXml(const pugi::xml_node&, ObjectXmlReader&);
template int ObjectT<int>::ReadXml(const pugi::xml_node&, ObjectXmlReader&);
template int ObjectT<float>::ReadXml(const pugi::xml_node&, ObjectXmlReader&);
template std::string ObjectT<char>::WriteXml(bool, bool) const;
template std::string ObjectT<int>::WriteXml(bool, bool) const;
template std::string ObjectT<float>::WriteXml(bool, bool) const;

// ---------------------------------------------------------------- readers

bool LoadObjectXmlDocument(pugi::xml_document& doc, std::string_view text)
{
    // Default parsing: no DTD, no entities beyond the five predefined ones and
    // character references; a document type declaration is passed over.
    // The text of an element without children is kept in the element itself
    // rather than in a node of its own: half the nodes of an object list are
    // such texts, and the reader takes every text through child_value(),
    // which finds it either way.
    const unsigned options = pugi::parse_default | pugi::parse_embed_pcdata;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!r) {
        doc.reset();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the budget

namespace {

size_t BudgetFor(size_t inputBytes)
{
    const size_t perByte = inputBytes > kXmlBudgetCap / kXmlUnitsPerByte ? kXmlBudgetCap : inputBytes * kXmlUnitsPerByte;
    return std::min(kXmlBudgetCap, kXmlBudgetBase + perByte);
}

// The size of a subtree's text as written without blanks: names, values and
// attributes plus the least markup around them. A lower bound of the text it
// was parsed from, so a budget taken from it is never larger.
size_t ContentSize(const pugi::xml_node& top)
{
    size_t size = 0;
    pugi::xml_node n = top;
    while (n) {
        size += std::strlen(n.name()) + std::strlen(n.value()) + 2;
        // A text kept in its element counts as the node it would otherwise be.
        if (n.type() == pugi::node_element && *n.value())
            size += 2;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            size += std::strlen(a.name()) + std::strlen(a.value()) + 4;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != top && !n.next_sibling())
            n = n.parent();
        if (!n || n == top)
            break;
        n = n.next_sibling();
    }
    return size;
}

} // namespace

ObjectXmlParse::ObjectXmlParse(std::string source_, size_t inputBytes) : source(std::move(source_))
{
    if (inputBytes > 0) {
        unitsLeft_ = BudgetFor(inputBytes);
        budgetSet_ = true;
    }
}

void ObjectXmlParse::SetInput(std::string_view text)
{
    text_ = text;
    unitsLeft_ = BudgetFor(text.size());
    budgetSet_ = true;
}

void ObjectXmlParse::SetInput(const pugi::xml_node& subtree)
{
    unitsLeft_ = BudgetFor(ContentSize(subtree));
    budgetSet_ = true;
}

void ObjectXmlParse::Fail(const std::string& why, const pugi::xml_node& at)
{
    if (!error.empty())
        return; // the first reason is the one that counts
    error = source;
    const ptrdiff_t offset = at ? at.offset_debug() : -1;
    if (offset >= 0 && static_cast<size_t>(offset) <= text_.size() && !text_.empty()) {
        const size_t line = 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + offset, '\n'));
        error += ", line " + std::to_string(line);
    } else if (offset >= 0) {
        error += ", offset " + std::to_string(offset);
    }
    error += ": " + why;
}

bool ObjectXmlParse::Charge(size_t units, const pugi::xml_node& at)
{
    if (units <= unitsLeft_) {
        unitsLeft_ -= units;
        return true;
    }
    unitsLeft_ = 0;
    Fail(std::string("<") + (at ? at.name() : "") + "> asks for more memory than a document of this size may take",
         at);
    return false;
}

namespace {

pugi::xml_node RootOf(const pugi::xml_node& document)
{
    if (document.type() == pugi::node_element)
        return Is(document.name(), "root") ? document : pugi::xml_node();
    pugi::xml_node first = FirstElement(document);
    if (!first || !Is(first.name(), "root"))
        return {};
    return first;
}

} // namespace

// What one read changed in the caller's list: the head, the objects it held
// before (each kept once, before its first change) and how many there were,
// so a failed read can put the list back as it was. Costs in proportion to
// what the read touched, not to the list.
class ObjectListUndo {
public:
    explicit ObjectListUndo(ObjectList& list) : list_(list), head_(list), count_(list.GetCount()) {}

    // Before `existing`, held under `key`, is changed in place.
    void Keep(const ObjectO& existing, uint32_t key)
    {
        const int i = list_.FindIndex(key);
        if (i < 0 || i >= count_ || kept_.count(key))
            return;
        kept_.emplace(key, Kept{existing.Clone(), false});
        order_.push_back(key);
    }

    // Puts `made` in the place of the object under `key`; the object the
    // list held there before the read is kept itself, so undoing puts the
    // very same object back.
    void Replace(uint32_t key, std::unique_ptr<ObjectO> made)
    {
        const int i = list_.FindIndex(key);
        std::unique_ptr<ObjectO> old = list_.ExchangeObject(i, std::move(made));
        if (i >= count_)
            return;
        auto it = kept_.find(key);
        if (it == kept_.end()) {
            kept_.emplace(key, Kept{std::move(old), true});
            order_.push_back(key);
        } else if (!it->second.original) {
            // Changed in place earlier in this read: the object itself goes
            // back with the content it had.
            AssignInPlace(*old, *it->second.object);
            it->second = Kept{std::move(old), true};
        }
    }

    void Rollback()
    {
        // Objects the read added stand after those the list held.
        list_.TruncateObjects(count_);
        for (uint32_t key : order_) {
            Kept& k = kept_[key];
            const int i = list_.FindIndex(key);
            if (i < 0)
                continue;
            // Back into the object itself where it is still there: subscribers
            // hold its address.
            if (k.original || !AssignInPlace(list_[i], *k.object))
                list_.ExchangeObject(i, std::move(k.object));
        }
        static_cast<listinfo&>(list_) = head_;
    }

private:
    template <class T> static bool AssignAs(ObjectO& to, const ObjectO& from)
    {
        if (typeid(to) != typeid(T) || typeid(from) != typeid(T))
            return false;
        static_cast<T&>(to) = static_cast<const T&>(from);
        return true;
    }
    static bool AssignInPlace(ObjectO& to, const ObjectO& from)
    {
        return AssignAs<ObjectT<int>>(to, from) || AssignAs<ObjectT<float>>(to, from) ||
               AssignAs<ObjectT<char>>(to, from) || AssignAs<ObjectO>(to, from);
    }

    struct Kept {
        std::unique_ptr<ObjectO> object;
        bool original; // the object itself, not a copy of its content
    };
    ObjectList& list_;
    listinfo head_;
    int count_;
    std::unordered_map<uint32_t, Kept> kept_;
    std::vector<uint32_t> order_;
};

namespace {

// What a copy of a list costs: every object and every element of it.
size_t ListUnits(const ObjectList& list)
{
    size_t units = kXmlListUnits;
    for (int i = 0; i < list.GetCount(); ++i)
        units += kXmlObjectUnits + static_cast<size_t>(std::max(list[i].GetCount(), 0));
    return units;
}

int CopyForm(ObjectList& list, const pugi::xml_node& object, ObjectO* existing, uint32_t key, uint32_t mask,
             bool create, ObjectXmlReader& reader)
{
    pugi::xml_node copy = FirstElement(object);
    if (!copy || !Is(copy.name(), "copy")) {
        reader.parse->Fail("malformed copy form", object);
        return OX_FAILED;
    }
    const uint32_t sourceKey =
        ObjectKey::Make(static_cast<uint16_t>(IntAttr(copy, "id")), static_cast<uint16_t>(IntAttr(copy, "sid")));
    const ObjectO* source = list.Find(sourceKey);
    if (!source) {
        reader.parse->Fail("copy of an object the list does not hold", object);
        return OX_FAILED;
    }
    if (existing && !create) {
        if (reader.parse->undo)
            reader.parse->undo->Keep(*existing, key);
        // A user's file may not replace a live object's description: take the
        // values into the object that is there.
        reader.valuesOnly = true;
        reader.scale = DtypeScale(existing->dtype());
        if (existing->ReadXml(object, reader) < 0)
            return OX_FAILED;
        existing->flags |= OF_CLEAN;
        return OX_OK;
    }
    if (!reader.parse->Charge(kXmlObjectUnits + static_cast<size_t>(std::max(source->GetCount(), 0)), object))
        return OX_FAILED;
    std::unique_ptr<ObjectO> made = source->Clone();
    reader.scale = dynamic_cast<ObjectT<int>*>(made.get()) ? DtypeScale(made->dtype()) : 1;
    reader.attributes = copy;
    if (made->ReadXml(object, reader) < 0)
        return OX_FAILED;
    made->SetKey(key);
    if (!made->Matches(mask))
        return OX_OK;
    if (existing && reader.parse->undo)
        reader.parse->undo->Replace(key, std::move(made));
    else
        list.AddObject(key, std::move(made)); // replaces an object already under the key
    return OX_OK;
}

// An object's content into `o`: through its virtual reader from a DOM node;
// from a node of the one-pass reader straight into the element type (every
// object it meets was made by this reader, none of a derived class).
int ReadInto(ObjectO& o, const pugi::xml_node& n, ObjectXmlReader& reader)
{
    return o.ReadXml(n, reader);
}

int ReadInto(ObjectO& o, const LightNode& n, ObjectXmlReader& reader)
{
    const std::type_info& type = typeid(o);
    if (type == typeid(ObjectT<int>))
        return static_cast<ObjectT<int>&>(o).ReadXmlFrom(n, n, reader);
    if (type == typeid(ObjectT<float>))
        return static_cast<ObjectT<float>&>(o).ReadXmlFrom(n, n, reader);
    if (type == typeid(ObjectT<char>))
        return static_cast<ObjectT<char>&>(o).ReadXmlFrom(n, n, reader);
    return OX_FAILED;
}

// A new object of element type T and sub-type `dtype` from `object`, made
// on the stack and moved into the list when it is read and the mask takes it.
template <class T, class X>
int AddNew(ObjectList& list, const X& object, uint32_t key, uint32_t mask, uint16_t dtype, ObjectXmlReader& reader)
{
    ObjectT<T> made;
    if (dtype != DT_PLAIN)
        made.SetDtype(dtype);
    int r;
    if constexpr (std::is_same_v<X, LightNode>)
        r = made.ReadXmlFrom(object, object, reader);
    else
        r = made.ReadXml(object, reader);
    if (r < 0)
        return OX_FAILED;
    made.flags |= OF_CLEAN;
    made.SetKey(key);
    if (made.Matches(mask))
        list.AddObject(key, std::move(made));
    return OX_OK;
}

template <class X>
int ReadObjectElement(ObjectList& list, const X& object, uint32_t mask, bool create, int lengthUnit,
                      ObjectXmlParse& parse)
{
    const ObjectAttrs attrs(object);
    const uint32_t key = attrs.Key();
    ObjectO* existing = list.Find(key);
    if (existing ? !existing->Matches(mask) : !create)
        return OX_OK;

    ObjectXmlReader reader(lengthUnit);
    reader.parse = &parse;
    const std::string_view dtype = attrs.dtype;
    if (Is(dtype, "copy")) {
        // The copy form is left to the document reader.
        if constexpr (std::is_same_v<X, pugi::xml_node>)
            return CopyForm(list, object, existing, key, mask, create, reader);
        else
            return OX_FAILED;
    }

    if (!existing && !ChargeAt(parse, kXmlObjectUnits, object))
        return OX_FAILED;
    // What a new object is: its element type and sub-type.
    enum class Made { Int, Float, Char } made = Made::Int;
    uint16_t code = DT_PLAIN;
    if (Is(dtype, "int") || Is(dtype, "float") || Is(dtype, "char") || Is(dtype, "string")) {
        if (existing) {
            reader.scale = 1;
        } else if (Is(dtype, "float")) {
            made = Made::Float;
        } else if (!Is(dtype, "int")) {
            made = Made::Char;
            code = Is(dtype, "string") ? DT_STRING : DT_PLAIN;
        }
    } else if (Is(dtype, "gain") || Is(dtype, "quali") || Is(dtype, "temp") || Is(dtype, "voltage")) {
        code = Is(dtype, "gain")    ? DT_GAIN
               : Is(dtype, "quali") ? DT_QUALI
               : Is(dtype, "temp")  ? DT_TEMP
                                    : DT_VOLTAGE;
        reader.scale = DtypeScale(code);
        // Scaled values only fit integer objects.
        if (existing && !dynamic_cast<ObjectT<int>*>(existing)) {
            FailAt(parse, "scaled value for an object that is not an integer", object);
            return OX_FAILED;
        }
    } else {
        FailAt(parse, "unknown dtype \"" + std::string(dtype) + "\"", object);
        return OX_FAILED;
    }

    if (existing) {
        if (parse.undo)
            parse.undo->Keep(*existing, key);
        reader.valuesOnly = !create;
        if (ReadInto(*existing, object, reader) < 0)
            return OX_FAILED;
        existing->flags |= OF_CLEAN;
        return OX_OK;
    }
    switch (made) {
    case Made::Float:
        return AddNew<float>(list, object, key, mask, code, reader);
    case Made::Char:
        return AddNew<char>(list, object, key, mask, code, reader);
    default:
        return AddNew<int>(list, object, key, mask, code, reader);
    }
}

template <class X> void ReadText(const X& n, std::string& field)
{
    if (auto t = TextOf(n))
        field.assign(t->data(), t->size());
}

template <class X> void ReadInt(const X& n, int& field)
{
    if (auto t = TextOf(n))
        if (auto v = ScanInt(*t))
            field = *v;
}

int ReadBodyObjects(ObjectList& list, const pugi::xml_node& parent, uint32_t mask, bool create, int unit,
                    ObjectXmlParse& parse)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || !Is(n.name(), "object"))
            continue;
        if (ReadObjectElement(list, n, mask, create, unit, parse) < 0)
            return OX_FAILED;
    }
    return OX_OK;
}

// The `head` of an `objectlist` element.
template <class X> void ReadListHead(ObjectList& list, const X& head)
{
    for (X h = head.first_child(); h; h = h.next_sibling()) {
        const auto ht = h.name();
        if (Is(ht, "deviceinfo")) {
            for (X d = h.first_child(); d; d = d.next_sibling()) {
                const auto dt = d.name();
                if (Is(dt, "type"))
                    ReadInt(d, list.type);
                else if (Is(dt, "uid"))
                    ReadInt(d, list.uid);
                else if (Is(dt, "name"))
                    ReadText(d, list.name);
                else if (Is(dt, "swrev"))
                    ReadText(d, list.swver);
                else if (Is(dt, "hwrev"))
                    ReadText(d, list.hwver);
                else if (Is(dt, "guityp"))
                    ReadText(d, list.guityp);
                else if (Is(dt, "usermode"))
                    ReadText(d, list.usermode);
            }
        } else if (Is(ht, "comment")) {
            ReadText(h, list.comment);
        } else if (Is(ht, "author")) {
            ReadText(h, list.author);
        } else if (Is(ht, "version")) {
            ReadText(h, list.version);
        } else if (Is(ht, "name")) {
            ReadText(h, list.name2);
        }
    }
}

// The `head` of a multi-list document.
template <class X> void ReadFileHead(DeviceObjectMap& map, const X& head)
{
    for (X h = head.first_child(); h; h = h.next_sibling()) {
        const auto ht = h.name();
        if (Is(ht, "comment"))
            ReadText(h, map.comment);
        else if (Is(ht, "version"))
            ReadText(h, map.version);
        else if (Is(ht, "title"))
            ReadText(h, map.title);
        else if (Is(ht, "intern_version"))
            ReadText(h, map.intern_version);
    }
}

// A list of a multi-list document as it starts: empty, or a copy of the
// template with every clean bit cleared.
std::unique_ptr<ObjectList> StartList(const ObjectList* templ)
{
    auto list = templ ? std::make_unique<ObjectList>(*templ) : std::make_unique<ObjectList>();
    if (templ)
        list->SetDirty(0xFFFFFFFFu, false);
    return list;
}

// What a multi-list document read into a map of its own hands on to the
// caller's map.
void TakeStaged(DeviceObjectMap& map, DeviceObjectMap& staged)
{
    auto take = [](std::string& to, std::string& from) {
        if (!from.empty())
            to = std::move(from);
    };
    take(map.comment, staged.comment);
    take(map.version, staged.version);
    take(map.title, staged.title);
    take(map.intern_version, staged.intern_version);
    // Taken from the back: each removal from the front would move the rest.
    std::vector<std::pair<uint32_t, std::unique_ptr<ObjectList>>> lists;
    for (int i = staged.GetCount() - 1; i >= 0; --i) {
        const uint32_t key = staged.GetKey(i);
        lists.emplace_back(key, staged.Detach(i));
    }
    for (auto it = lists.rbegin(); it != lists.rend(); ++it)
        map.Add(it->first, std::move(it->second));
}

int ReadDeviceXml(ObjectList& list, const pugi::xml_node& objectlist, uint32_t mask, bool create, int lengthUnit,
                  ObjectXmlParse& parse)
{
    for (pugi::xml_node n = objectlist.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const char* tag = n.name();
        if (Is(tag, "head")) {
            ReadListHead(list, n);
        } else if (Is(tag, "body")) {
            if (create) {
                // One slot per child of the body, bounded by the text's size.
                // Their names are not read here: each would be a first touch
                // of the text of a large list, paid again by the read below.
                size_t objects = 0;
                for (pugi::xml_node b = n.first_child(); b; b = b.next_sibling())
                    ++objects;
                list.Reserve(static_cast<size_t>(list.GetCount()) + objects);
            }
            for (pugi::xml_node b = n.first_child(); b; b = b.next_sibling()) {
                if (b.type() != pugi::node_element)
                    continue;
                const char* bt = b.name();
                if (Is(bt, "object")) {
                    if (ReadObjectElement(list, b, mask, create, lengthUnit, parse) < 0)
                        return OX_FAILED;
                } else if (Is(bt, "objectgroup")) {
                    if (ReadBodyObjects(list, b, mask, create, lengthUnit, parse) < 0)
                        return OX_FAILED;
                }
            }
        }
    }
    return OX_OK;
}

int ReadObjectList(ObjectList& list, const pugi::xml_node& document, uint32_t mask, bool create, int lengthUnit,
                   ObjectXmlParse& parse)
{
    pugi::xml_node root = RootOf(document);
    if (!root) {
        parse.Fail("not an object list (no root element)", document);
        return OX_FAILED;
    }
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && Is(n.name(), "objectlist"))
            if (ReadDeviceXml(list, n, mask, create, lengthUnit, parse) < 0)
                return OX_FAILED;
    return OX_OK;
}

int ReadObjectListFile(DeviceObjectMap& map, const pugi::xml_node& document, uint32_t mask, const ObjectList* templ,
                       bool create, int lengthUnit, ObjectXmlParse& parse)
{
    pugi::xml_node root = RootOf(document);
    if (!root) {
        parse.Fail("not an object list (no root element)", document);
        return OX_FAILED;
    }
    // Read into a map of its own: a refused document leaves nothing behind.
    DeviceObjectMap staged;
    const size_t templateUnits = templ ? ListUnits(*templ) : kXmlListUnits;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const char* tag = n.name();
        if (Is(tag, "head")) {
            ReadFileHead(staged, n);
        } else if (Is(tag, "objectlist")) {
            // A template copy costs the whole template, however short the element.
            if (!parse.Charge(templateUnits, n))
                return OX_FAILED;
            auto list = StartList(templ);
            if (ReadDeviceXml(*list, n, mask, create, lengthUnit, parse) < 0)
                return OX_FAILED;
            std::string why;
            if (parse.acceptList && !parse.acceptList(*list, why)) {
                parse.Fail(why.empty() ? "list refused" : why, n);
                return OX_FAILED;
            }
            const uint32_t key = static_cast<uint32_t>(list->type);
            staged.Add(key, std::move(list));
        }
    }
    TakeStaged(map, staged);
    return OX_OK;
}

// ---------------------------------------------------------------- the one-pass reader

// Reads an object-list text without building a document: each element the
// readers above take (an object, a head) is built into a small tree that is
// reused, and read by the same code as a DOM node; the levels above are
// walked in the order the document readers walk them. A text it does not
// read exactly as the document parser would, and any refusal, end it (false):
// the caller then undoes what it read and reads the text with the document
// parser, which decides the result and its message.
class OnePass {
public:
    OnePass(std::string_view text, uint32_t mask, bool create, int lengthUnit, ObjectXmlParse& parse)
        : text_(text), scan_(text), mask_(mask), create_(create), unit_(lengthUnit), parse_(parse)
    {
    }

    // A single-list document: every `objectlist` into `list`.
    bool ReadList(ObjectList& list)
    {
        reserve_ = create_;
        return Root([&] {
            if (scan_.TagName() == "objectlist")
                return DeviceXml(list);
            return scan_.SkipElement();
        });
    }

    // A multi-list document into `staged`.
    bool ReadFile(DeviceObjectMap& staged, const ObjectList* templ)
    {
        const size_t templateUnits = templ ? ListUnits(*templ) : kXmlListUnits;
        return Root([&] {
            if (scan_.TagName() == "head") {
                if (!scan_.BuildElement(tree_))
                    return false;
                ReadFileHead(staged, Top());
                return true;
            }
            if (scan_.TagName() != "objectlist")
                return scan_.SkipElement();
            if (!parse_.TryCharge(templateUnits))
                return false;
            auto list = StartList(templ);
            if (!DeviceXml(*list))
                return false;
            const uint32_t key = static_cast<uint32_t>(list->type);
            staged.Add(key, std::move(list));
            return true;
        });
    }

private:
    using Next = objectxml::LightScanner::Next;

    LightNode Top() const { return LightNode(&tree_, 0); }

    // The root element and what follows it; `child` reads each child of the
    // root whose start tag was read.
    template <class Child> bool Root(Child child)
    {
        if (!scan_.Prolog() || scan_.TagName() != "root")
            return false;
        if (!scan_.SelfClosed())
            while (true) {
                const Next next = scan_.NextChild("root");
                if (next == Next::End)
                    break;
                if (next == Next::GiveUp || !child())
                    return false;
            }
        return scan_.Epilog();
    }

    // An `objectlist` element whose start tag was read.
    bool DeviceXml(ObjectList& list)
    {
        if (scan_.SelfClosed())
            return true;
        while (true) {
            const Next next = scan_.NextChild("objectlist");
            if (next != Next::Child)
                return next == Next::End;
            if (scan_.TagName() == "head") {
                if (!scan_.BuildElement(tree_))
                    return false;
                ReadListHead(list, Top());
            } else if (scan_.TagName() == "body") {
                if (!scan_.SelfClosed() && !ReadInParallel(list) && !Objects(list, "body", true))
                    return false;
            } else if (!scan_.SkipElement()) {
                return false;
            }
        }
    }

    // The `object` children of a `body` (and of its `objectgroup` children)
    // or of an `objectgroup`, whose start tag was read.
    bool Objects(ObjectList& list, std::string_view parent, bool groups)
    {
        const char* const from = scan_.Pos();
        int read = 0;
        while (true) {
            const bool written = WrittenObject(list);
            const Next next = written ? Next::Child : scan_.NextChild(parent);
            if (next != Next::Child)
                return next == Next::End;
            if (written || scan_.TagName() == "object") {
                if (!written && !Object(list))
                    return false;
                if (++read == kSampleObjects && reserve_) {
                    ReserveForRest(list, from);
                    reserve_ = false;
                }
            } else if (groups && scan_.TagName() == "objectgroup") {
                if (!scan_.SelfClosed() && !Objects(list, "objectgroup", false))
                    return false;
            } else if (!scan_.SkipElement()) {
                return false;
            }
        }
    }

    // A new object whose start tag is the writers' own (on a line of its
    // own, its attributes in their order), read whole; false, the reader
    // where it stood, for anything else.
    bool WrittenObject(ObjectList& list)
    {
        if (!create_)
            return false;
        const char* const at = scan_.Pos();
        ObjectAttrs attrs;
        std::string_view name, id, sid;
        if (!scan_.Literal("\n<object name=\"") || !scan_.QuotedValue(name) || !scan_.Literal(" id=\"") ||
            !scan_.QuotedValue(id) || !scan_.Literal(" sid=\"") || !scan_.QuotedValue(sid) ||
            !scan_.Literal(" dtype=\"") || !scan_.QuotedValue(attrs.dtype) || !scan_.Literal(">")) {
            scan_.SetPos(at);
            return false;
        }
        attrs.name = name;
        attrs.id = id;
        attrs.sid = sid;
        attrs.hasDtype = true;
        const uint32_t key = attrs.Key();
        list.PrefetchKey(key);
        if (PlainObject(list, attrs, key))
            return true;
        scan_.SetPos(at);
        return false;
    }

    // An `object` element whose start tag was read. A new object in the
    // plain form the writers give it is read straight from the text; any
    // other form, or a key the list already holds, is built and read by the
    // object reader. Both give the same object.
    bool Object(ObjectList& list)
    {
        const ObjectAttrs attrs(scan_.TagAttributes());
        const uint32_t key = attrs.Key();
        // The key is looked up once the object is read: its place in the
        // index is loaded meanwhile.
        list.PrefetchKey(key);
        if (create_ && !scan_.SelfClosed() && PlainObject(list, attrs, key))
            return true;
        return scan_.BuildElement(tree_) && ReadObjectElement(list, Top(), mask_, create_, unit_, parse_) >= 0;
    }

    // The plain form of a new object (see Object); false leaves the reader
    // and the budget as they were.
    bool PlainObject(ObjectList& list, const ObjectAttrs& attrs, uint32_t key)
    {
        const std::string_view dtype = attrs.dtype;
        const char* const start = scan_.Pos();
        const size_t units = parse_.UnitsLeft();
        bool read = false;
        if (Is(dtype, "int"))
            read = PlainNew<int>(list, attrs, key, DT_PLAIN);
        else if (Is(dtype, "float"))
            read = PlainNew<float>(list, attrs, key, DT_PLAIN);
        else if (Is(dtype, "char"))
            read = PlainNew<char>(list, attrs, key, DT_PLAIN);
        else if (Is(dtype, "string"))
            read = PlainNew<char>(list, attrs, key, DT_STRING);
        else if (Is(dtype, "gain"))
            read = PlainNew<int>(list, attrs, key, DT_GAIN);
        else if (Is(dtype, "quali"))
            read = PlainNew<int>(list, attrs, key, DT_QUALI);
        else if (Is(dtype, "temp"))
            read = PlainNew<int>(list, attrs, key, DT_TEMP);
        else if (Is(dtype, "voltage"))
            read = PlainNew<int>(list, attrs, key, DT_VOLTAGE);
        if (!read) {
            scan_.SetPos(start);
            if (parse_.UnitsLeft() != units)
                parse_.Restore({units, parse_.error});
        }
        return read;
    }

    using PlainTag = objectxml::LightScanner::PlainTag;
    using Plain = objectxml::LightScanner::Plain;
    using Text = std::optional<std::string_view>;

    static int AttrInt(const PlainTag& tag, std::string_view name)
    {
        const std::string_view* v = tag.Attr(name);
        return v ? IntOf(*v) : 0;
    }

    // The text of an element whose start tag was read, and its end tag.
    bool PlainText(const PlainTag& tag, Text& text)
    {
        text.reset();
        if (tag.selfClosed)
            return true;
        std::string_view t;
        if (!scan_.PlainText(tag.name, t))
            return false;
        if (!t.empty())
            text = t;
        return true;
    }

    // The end tag of the element whose start tag was read, after blanks.
    bool PlainEnd(const PlainTag& tag) { return scan_.PlainAtEndTag() && scan_.PlainEndTagName(tag.name); }

    // An element holding no more than one element with a text (or none):
    // `first` is its start tag, its name empty for none.
    bool PlainHolder(const PlainTag& tag, PlainTag& first, Text& text)
    {
        first.name = {};
        text.reset();
        if (tag.selfClosed || PlainEnd(tag))
            return true;
        return scan_.PlainStartTag(first) && PlainText(first, text) && PlainEnd(tag);
    }

    template <class T>
    bool PlainNew(ObjectList& list, const ObjectAttrs& attrs, uint32_t key, uint16_t code)
    {
        if (!parse_.TryCharge(kXmlObjectUnits))
            return false;
        ObjectT<T> made;
        if (code != DT_PLAIN)
            made.SetDtype(code);
        ObjectXmlReader reader(unit_);
        reader.parse = &parse_;
        reader.scale = DtypeScale(code);
        typename ObjectT<T>::XmlFill fill(made, reader);
        fill.Attributes(attrs);
        fill.Begin();
        const Written written = PlainWritten<T>(fill);
        if (written == Written::Failed)
            return false;
        if (written == Written::Partial && !PlainChildren<T>(fill))
            return false;
        fill.Finish();
        // An object already held under the key is updated in its place by
        // the object reader.
        if (list.Find(key))
            return false;
        made.flags |= OF_CLEAN;
        made.SetKey(key);
        if (made.Matches(mask_))
            list.AddObject(key, std::move(made));
        return true;
    }

    enum class Written { Failed, Done, Partial };

    // The children of a new object in the order and the form the writers
    // give them, each taken as literal markup around its values. The first
    // child in another form ends this (Partial, the reader at that child),
    // except inside `initial` (Failed: the object reader reads the object).
    // Done: the object's end tag was read too.
    template <class T> Written PlainWritten(typename ObjectT<T>::XmlFill& fill)
    {
        auto& s = scan_;
        if (s.Literal("<readable/>"))
            fill.Flag(Child::Readable);
        if (s.Literal("<writeable/>"))
            fill.Flag(Child::Writeable);
        if (s.Literal("<virtual/>"))
            fill.Flag(Child::Virtual);
        if (s.Literal("<sysparam/>"))
            fill.Flag(Child::Sysparam);
        if (s.Literal("<autosave/>"))
            fill.Flag(Child::Autosave);
        if (s.Literal("<preset/>"))
            fill.Flag(Child::Preset);
        if (s.Literal("<storable/>"))
            fill.Flag(Child::Storable);
        const char* at = s.Pos();
        auto stop = [&] {
            s.SetPos(at);
            return Written::Partial;
        };
        std::string_view a, b;
        if (s.Literal("<mark m=\"")) {
            if (!s.QuotedValue(a) || !s.Literal("/>"))
                return stop();
            fill.Mark(IntOf(a));
        }
        if (s.Literal("<out/>"))
            fill.Flag(Child::Out);
        else if (s.Literal("<in/>"))
            fill.Flag(Child::In);
        at = s.Pos();
        if (!s.Literal("<ch c=\"") || !s.QuotedValue(a) || !s.Literal("/>"))
            return stop();
        fill.Ch(IntOf(a));
        at = s.Pos();
        if (!s.Literal("<spk inc_id=\"") || !s.QuotedValue(a) || !s.Literal(" inc_sid=\"") || !s.QuotedValue(b) ||
            !s.Literal("/>"))
            return stop();
        fill.Spk(IntOf(a), IntOf(b));
        Text text;
        at = s.Pos();
        if (s.Literal("<fn>")) {
            if (!TextThen(text, "</fn>"))
                return stop();
            fill.Fn(text);
        }
        at = s.Pos();
        if (!s.Literal("<count>") || !TextThen(text, "</count>"))
            return stop();
        if (!fill.Count(text, [&](size_t units) { return parse_.TryCharge(units); }))
            return Written::Failed;
        ValueKind kind;
        at = s.Pos();
        if (s.Literal("<min>")) {
            if (!ValueThen(kind, text) || !s.Literal("</min>"))
                return stop();
            fill.Limit(Child::Min, kind, text);
        }
        at = s.Pos();
        if (s.Literal("<max>")) {
            if (!ValueThen(kind, text) || !s.Literal("</max>"))
                return stop();
            fill.Limit(Child::Max, kind, text);
        }
        at = s.Pos();
        if (!s.Literal("<def>") || !ValueThen(kind, text) || !s.Literal("</def>"))
            return stop();
        fill.Limit(Child::Def, kind, text);
        at = s.Pos();
        if (!s.Literal("<init>") || !ValueThen(kind, text) || !s.Literal("</init>"))
            return stop();
        fill.Init(kind, text);
        at = s.Pos();
        if (!s.Literal("\n<initial>"))
            return stop();
        InitFill<T> init = fill.Initial();
        while (!s.Literal("</initial>")) {
            if (ValueThen(kind, text)) {
                init.Value(kind, text);
            } else if (s.Literal("<multiple count=\"")) {
                if (!s.QuotedValue(a) || !s.Literal(">") || !ValueThen(kind, text) || !s.Literal("</multiple>"))
                    return Written::Failed;
                const int times = IntOf(a);
                if (times > 0)
                    init.RepeatValue(kind, text, times);
            } else if (s.Literal("<string2>")) {
                if (!TextThen(text, "</string2>"))
                    return Written::Failed;
                if (text)
                    init.Numbers(*text);
            } else {
                return Written::Failed;
            }
        }
        fill.Filled(init.Position());
        return s.Literal("</object>") ? Written::Done : Written::Partial;
    }

    static int IntOf(std::string_view value) { return ScanInt(value).value_or(0); }

    // A text and the end tag `close` after it.
    template <size_t N> bool TextThen(Text& text, const char (&close)[N])
    {
        std::string_view t;
        if (!scan_.TextUpTo(t) || !scan_.Literal(close))
            return false;
        text.reset();
        if (!t.empty())
            text = t;
        return true;
    }

    // A value element as the writers put it, with its text.
    bool ValueThen(ValueKind& kind, Text& text)
    {
        if (scan_.Literal("<float>")) {
            kind = ValueKind::Float;
            return TextThen(text, "</float>");
        }
        if (scan_.Literal("<int>")) {
            kind = ValueKind::Int;
            return TextThen(text, "</int>");
        }
        if (scan_.Literal("<char>")) {
            kind = ValueKind::Char;
            return TextThen(text, "</char>");
        }
        return false;
    }

    // The children of a new object from the reader on, one at a time in
    // any plain form, and the object's end tag.
    template <class T> bool PlainChildren(typename ObjectT<T>::XmlFill& fill)
    {
        PlainTag tag, first;
        Text text;
        while (true) {
            const Plain next = scan_.PlainNext(tag);
            if (next == Plain::End)
                break;
            if (next != Plain::Start)
                return false;
            const Child child = ClassifyChild(tag.name);
            switch (child) {
            case Child::Count:
                if (!PlainText(tag, text) || !fill.Count(text, [&](size_t units) { return parse_.TryCharge(units); }))
                    return false;
                break;
            case Child::Maxcount:
                if (!PlainText(tag, text))
                    return false;
                fill.Maxcount(text);
                break;
            case Child::Fn:
                if (!PlainText(tag, text))
                    return false;
                fill.Fn(text);
                break;
            case Child::Min:
            case Child::Max:
            case Child::Def:
            case Child::Init: {
                if (!PlainHolder(tag, first, text))
                    return false;
                const ValueKind kind = first.name.empty() ? ValueKind::None : KindOfName(first.name);
                // Another first element than a value is left to the object reader.
                if (!first.name.empty() && kind == ValueKind::None)
                    return false;
                if (child == Child::Init)
                    fill.Init(kind, text);
                else
                    fill.Limit(child, kind, text);
                break;
            }
            case Child::Initial: {
                InitFill<T> init = fill.Initial();
                if (!PlainInitial(tag, init))
                    return false;
                fill.Filled(init.Position());
                break;
            }
            case Child::Mark:
            case Child::Ch:
            case Child::Spk:
                if (!PlainText(tag, text))
                    return false;
                if (child == Child::Mark)
                    fill.Mark(AttrInt(tag, "m"));
                else if (child == Child::Ch)
                    fill.Ch(AttrInt(tag, "c"));
                else
                    fill.Spk(AttrInt(tag, "inc_id"), AttrInt(tag, "inc_sid"));
                break;
            case Child::Other:
                return false;
            default:
                if (!PlainText(tag, text))
                    return false;
                fill.Flag(child);
                break;
            }
        }
        return scan_.PlainEndTagName("object");
    }

    // The children of an `initial` element whose start tag was read.
    template <class T> bool PlainInitial(const PlainTag& tag, InitFill<T>& init)
    {
        if (tag.selfClosed)
            return true;
        PlainTag item, first;
        Text text;
        while (true) {
            const Plain next = scan_.PlainNext(item);
            if (next == Plain::End)
                break;
            if (next != Plain::Start)
                return false;
            const std::string_view name = item.name;
            T ref{};
            if (init.Reference(name, ref)) {
                if (!PlainText(item, text))
                    return false;
                init.Repeat(ref, 1);
            } else if (Is(name, "string") || Is(name, "string2")) {
                if (!PlainText(item, text))
                    return false;
                if (text && name.size() == 6)
                    init.Bytes(*text);
                else if (text)
                    init.Numbers(*text);
            } else if (Is(name, "multiple")) {
                const int times = AttrInt(item, "count");
                if (!PlainHolder(item, first, text))
                    return false;
                const std::string_view f = first.name;
                if (f.empty() || times <= 0) {
                    // Nothing to repeat; the first element was still read.
                    if (!f.empty() && !init.Reference(f, ref) && !Is(f, "string") && !Is(f, "string2") &&
                        KindOfName(f) == ValueKind::None)
                        return false;
                } else if (init.Reference(f, ref)) {
                    init.Repeat(ref, times);
                } else if (Is(f, "string")) {
                    if (text)
                        init.RepeatBytes(*text, times);
                } else if (Is(f, "string2")) {
                    if (text)
                        init.Numbers(*text);
                } else if (const ValueKind kind = KindOfName(f); kind != ValueKind::None) {
                    init.RepeatValue(kind, text, times);
                } else {
                    return false;
                }
            } else if (const ValueKind kind = KindOfName(name); kind != ValueKind::None) {
                if (!PlainText(item, text))
                    return false;
                init.Value(kind, text);
            } else {
                return false;
            }
        }
        return scan_.PlainEndTagName(tag.name);
    }

    // Room for the objects the rest of the text is likely to hold, from the
    // size of the first ones read since `from`, made once instead of growing
    // the list's order and index step by step. Never more than the budget
    // left could pay for, so a text cannot make it take more than reading
    // it could.
    void ReserveForRest(ObjectList& list, const char* from)
    {
        const auto sampleBytes = static_cast<size_t>(scan_.Pos() - from);
        const auto restBytes = static_cast<size_t>(text_.data() + text_.size() - scan_.Pos());
        const size_t perObject = std::max<size_t>(1, sampleBytes / kSampleObjects);
        const size_t expected = std::min(restBytes / perObject, parse_.UnitsLeft() / kXmlObjectUnits);
        // When the mask kept none of them, the size says nothing of the list.
        if (list.GetCount() > 0)
            list.Reserve(static_cast<size_t>(list.GetCount()) + expected);
    }

    // The objects of a body on several threads, each over a run of whole
    // `object` elements that ends where the next run starts (the last one
    // at the body's end tag). A run that holds anything else, or fails in
    // any way, cannot be read apart: then nothing is kept (the list was
    // empty, the budget is not charged), the reader still stands at the
    // body's content, and false has it read on one thread, which decides.
    bool ReadInParallel(ObjectList& list)
    {
        parse_.threadsUsed = 1;
        // Objects already held would be updated in place by a key read again.
        if (!create_ || list.GetCount() != 0)
            return false;
        // Runs are told apart by the keys they keep, so every key read must be
        // kept: a mask without the clean bit can leave a made object out, and
        // one reader would then update the object an earlier run kept under
        // that key, where the run would drop its own.
        if ((mask_ & OF_CLEAN) == 0)
            return false;
        const char* const from = scan_.Pos();
        const char* const end = text_.data() + text_.size();
        if (static_cast<size_t>(end - from) < parse_.parallelBytes)
            return false;
        constexpr int kMaxThreads = 8;
        const int wanted = parse_.parallelThreads > 0 ? parse_.parallelThreads
                                                      : static_cast<int>(std::thread::hardware_concurrency());
        const std::vector<const char*> starts = RunStarts(from, end, std::min(wanted, kMaxThreads));
        const size_t runs = starts.size();
        if (runs < 2)
            return false;

        struct Run {
            ObjectList list;
            ObjectXmlParse parse;
            const char* stop = nullptr;
            bool read = false;
        };
        std::vector<Run> result(runs);
        const size_t share = parse_.UnitsLeft() / runs;
        auto readRun = [&](size_t i) {
            Run& run = result[i];
            const bool last = i + 1 == runs;
            const char* stop = last ? end : starts[i + 1];
            run.parse.Restore({share, {}});
            try {
                OnePass pass(std::string_view(starts[i], static_cast<size_t>(stop - starts[i])), mask_, create_,
                             unit_, run.parse);
                run.read = pass.ReadRun(run.list, last);
                run.stop = pass.scan_.Pos();
            } catch (...) {
                // Out of memory on a thread: the one-thread read meets it again.
                run.read = false;
            }
        };
        {
            std::vector<std::thread> threads;
            threads.reserve(runs - 1);
            try {
                for (size_t i = 1; i < runs; ++i)
                    threads.emplace_back(readRun, i);
            } catch (const std::system_error&) {
                // No thread to be had: the runs not started stay unread.
            }
            readRun(0);
            for (std::thread& t : threads)
                t.join();
        }

        size_t spent = 0;
        for (const Run& run : result) {
            if (!run.read)
                return false;
            spent += share - run.parse.UnitsLeft();
        }
        for (Run& run : result) {
            if (!list.AppendObjects(run.list)) {
                list.Clear();
                return false;
            }
        }
        // Within the budget: the shares add up to no more than was left.
        parse_.TryCharge(spent);
        scan_.SetPos(result.back().stop);
        parse_.threadsUsed = static_cast<int>(runs);
        return true;
    }

    // Where the runs start: the first at `from`, the others at `object`
    // start tags (the name followed by a blank, '>' or '/') about evenly
    // apart. A start that is no element of the body (in a comment, inside an
    // object) leaves a run with a comment or an element cut short, which its
    // reader refuses: the split is never read differently, only given up.
    static std::vector<const char*> RunStarts(const char* from, const char* end, int runs)
    {
        static constexpr std::string_view kTag = "<object";
        std::vector<const char*> starts{from};
        const auto length = static_cast<size_t>(end - from);
        for (int k = 1; k < runs; ++k) {
            const char* q = std::max(starts.back() + 1, from + length / static_cast<size_t>(runs) *
                                                                   static_cast<size_t>(k));
            while (true) {
                const std::string_view rest(q, static_cast<size_t>(end - q));
                const size_t at = rest.find(kTag);
                if (at == std::string_view::npos || at + kTag.size() >= rest.size())
                    return starts;
                q += at;
                const char c = q[kTag.size()];
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/')
                    break;
                q += kTag.size();
            }
            starts.push_back(q);
        }
        return starts;
    }

    // One run of a body's `object` elements, to the end of the text or, for
    // the last run, to the body's end tag.
    bool ReadRun(ObjectList& list, bool last)
    {
        while (true) {
            if (!last && scan_.AtEnd())
                return true;
            if (WrittenObject(list))
                continue;
            const Next next = scan_.NextChild("body");
            if (next == Next::End)
                return last;
            if (next != Next::Child || scan_.TagName() != "object" || !Object(list))
                return false;
        }
    }

    // Objects read before the room for the rest is made: enough for a fair
    // size of an object, few against a list worth making room for.
    static constexpr int kSampleObjects = 64;

    std::string_view text_;
    objectxml::LightScanner scan_;
    objectxml::LightTree tree_;
    uint32_t mask_;
    bool create_;
    int unit_;
    ObjectXmlParse& parse_;
    // Whether the next body's objects make room for the rest of the text:
    // only in a single-list document, where the rest is one list's body.
    bool reserve_ = false;
};

// Runs one parse with the caller's context or one of its own, with a budget
// from `input` when none is set; the reason of a refusal goes to the log.
template <class Input, class Read> int RunParse(ObjectXmlParse* parse, const Input& input, Read read)
{
    ObjectXmlParse own;
    ObjectXmlParse& p = parse ? *parse : own;
    if (!p.HasBudget())
        p.SetInput(input);
    const int r = read(p);
    if (r < 0 && !p.error.empty())
        LogAt(LOG_WARNING, "object list refused: " + p.error);
    return r;
}

} // namespace

int CreateObjectByDtype(ObjectList& list, const pugi::xml_node& object, uint32_t mask, bool create, int lengthUnit,
                        ObjectXmlParse* parse)
{
    return RunParse(parse, object, [&](ObjectXmlParse& p) {
        return ReadObjectElement(list, object, mask, create, lengthUnit, p);
    });
}

int ParseDeviceXML(ObjectList& list, const pugi::xml_node& objectlist, uint32_t mask, bool create, int lengthUnit,
                   ObjectXmlParse* parse)
{
    return RunParse(parse, objectlist, [&](ObjectXmlParse& p) {
        return ReadDeviceXml(list, objectlist, mask, create, lengthUnit, p);
    });
}

namespace {

// The tree reader into the caller's list, undone when it fails.
int ReadObjectListUndoable(ObjectList& list, const pugi::xml_node& document, uint32_t mask, bool create,
                           int lengthUnit, ObjectXmlParse& p)
{
    ObjectListUndo undo(list);
    ObjectListUndo* const outer = p.undo;
    p.undo = &undo;
    const int r = ReadObjectList(list, document, mask, create, lengthUnit, p);
    p.undo = outer;
    if (r < 0)
        undo.Rollback();
    return r;
}

} // namespace

int ParseObjectList(ObjectList& list, const pugi::xml_node& document, uint32_t mask, bool create, int lengthUnit,
                    ObjectXmlParse* parse)
{
    return RunParse(parse, document, [&](ObjectXmlParse& p) {
        return ReadObjectListUndoable(list, document, mask, create, lengthUnit, p);
    });
}

int ParseObjectList(ObjectList& list, std::string_view text, uint32_t mask, bool create, int lengthUnit,
                    ObjectXmlParse* parse)
{
    return RunParse(parse, text, [&](ObjectXmlParse& p) {
        p.readInOnePass = false;
        p.threadsUsed = 1;
        // The one-pass reader may stop half-way: it runs only where what it
        // read can be undone, into a list that starts without objects.
        if (!p.treeOnly && list.GetCount() == 0) {
            const ObjectList before(list);
            const ObjectXmlParse::State state = p.Save();
            if (OnePass(text, mask, create, lengthUnit, p).ReadList(list)) {
                p.readInOnePass = true;
                return static_cast<int>(OX_OK);
            }
            list = before;
            p.Restore(state);
            p.threadsUsed = 1;
        }
        pugi::xml_document doc;
        if (!LoadObjectXmlDocument(doc, text)) {
            p.Fail("malformed XML", {});
            return static_cast<int>(OX_FAILED);
        }
        return ReadObjectListUndoable(list, doc, mask, create, lengthUnit, p);
    });
}

int ParseObjectListFile(DeviceObjectMap& map, const pugi::xml_node& document, uint32_t mask, const ObjectList* templ,
                        bool create, int lengthUnit, ObjectXmlParse* parse)
{
    return RunParse(parse, document, [&](ObjectXmlParse& p) {
        return ReadObjectListFile(map, document, mask, templ, create, lengthUnit, p);
    });
}

int ParseObjectListFile(DeviceObjectMap& map, std::string_view text, uint32_t mask, const ObjectList* templ,
                        bool create, int lengthUnit, ObjectXmlParse* parse)
{
    return RunParse(parse, text, [&](ObjectXmlParse& p) {
        p.readInOnePass = false;
        p.threadsUsed = 1;
        // A check of each list may do more than answer; it is called by the
        // document reader only, once per list.
        if (!p.treeOnly && !p.acceptList) {
            const ObjectXmlParse::State state = p.Save();
            DeviceObjectMap staged;
            if (OnePass(text, mask, create, lengthUnit, p).ReadFile(staged, templ)) {
                TakeStaged(map, staged);
                p.readInOnePass = true;
                return static_cast<int>(OX_OK);
            }
            p.Restore(state);
            p.threadsUsed = 1;
        }
        pugi::xml_document doc;
        if (!LoadObjectXmlDocument(doc, text)) {
            p.Fail("malformed XML", {});
            return static_cast<int>(OX_FAILED);
        }
        return ReadObjectListFile(map, doc, mask, templ, create, lengthUnit, p);
    });
}

// ---------------------------------------------------------------- writers

void AppendXmlEscaped(std::string& out, std::string_view text, bool attribute)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                if (attribute)
                    out += "&quot;";
                else
                    out += '"';
                break;
            case '\t':
            case '\n':
            case '\r':
                // References keep them through attribute and line-end normalisation.
                if (attribute || c == '\r')
                    out += "&#" + std::to_string(c) + ";";
                else
                    out += static_cast<char>(c);
                break;
            default:
                if (c < 0x20 || c == 0x7F)
                    AppendUtf8(out, c < 0x20 ? 0xFFFD : c); // XML 1.0 cannot carry these
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const size_t n = Utf8Length(text.substr(i));
        if (n) {
            out.append(text.data() + i, n);
            i += n;
        } else {
            AppendUtf8(out, c); // a stray byte, taken as Latin-1
            ++i;
        }
    }
}

std::string WriteInitData(const ObjectO& object)
{
    if (auto* c = dynamic_cast<const ObjectT<char>*>(&object))
        return InitDataOf(*c);
    if (auto* i = dynamic_cast<const ObjectT<int>*>(&object))
        return InitDataOf(*i);
    if (auto* f = dynamic_cast<const ObjectT<float>*>(&object))
        return InitDataOf(*f);
    return {};
}

namespace {

// Documents are built in one buffer: copying a large document between
// temporaries costs more than writing it.
void AppendDeviceXML(std::string& out, const ObjectList& list, uint32_t mask, bool full, bool relative)
{
    // Grown geometrically: an exact reserve per list would copy the whole
    // buffer again for every list of a many-list document.
    const size_t want = out.size() + static_cast<size_t>(list.GetCount()) * (full ? 320 : 160) + 512;
    if (want > out.capacity())
        out.reserve(std::max(want, out.capacity() * 2));
    out += "<objectlist>\n";
    Tag(out, "desc", "Automatically generated");
    out += "\n<head>\n<deviceinfo>\n";
    Tag(out, "type", std::to_string(static_cast<uint32_t>(list.type)));
    out += '\n';
    Tag(out, "name", list.name);
    out += '\n';
    Tag(out, "swrev", list.swver);
    out += '\n';
    Tag(out, "hwrev", list.hwver);
    out += '\n';
    Tag(out, "guityp", list.guityp);
    out += '\n';
    Tag(out, "uid", std::to_string(list.uid));
    out += '\n';
    Tag(out, "usermode", list.usermode);
    out += "\n</deviceinfo>\n";
    Tag(out, "version", list.version);
    out += '\n';
    Tag(out, "author", list.author);
    out += '\n';
    Tag(out, "comment", list.comment);
    out += '\n';
    Tag(out, "name", list.name2);
    out += "\n</head>\n<body>\n";
    bool first = true;
    for (int i = 0; i < list.GetCount(); ++i) {
        const ObjectO& o = list[i];
        if (!o.Matches(mask))
            continue;
        if (!first)
            out += '\n';
        first = false;
        out += o.WriteXml(full, relative);
    }
    out += "\n</body>\n</objectlist>";
}

} // namespace

std::string WriteDeviceXML(const ObjectList& list, uint32_t mask, bool full, bool relative)
{
    std::string out;
    AppendDeviceXML(out, list, mask, full, relative);
    return out;
}

namespace {

const char kDeclarations[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE root>\r\n";

} // namespace

std::string WriteObjectList(const ObjectList& list, uint32_t mask, bool full, bool relative)
{
    std::string out = kDeclarations;
    out += "<root>\n";
    AppendDeviceXML(out, list, mask, full, relative);
    out += "\n</root>\n";
    return out;
}

std::string WriteObjectListFile(const DeviceObjectMap& map, uint32_t mask, bool full)
{
    std::string out = kDeclarations;
    out += "<root>\n<head>\n";
    Tag(out, "title", map.title);
    out += '\n';
    Tag(out, "version", map.version);
    out += '\n';
    Tag(out, "comment", map.comment);
    out += '\n';
    Tag(out, "intern_version", map.intern_version);
    out += "\n</head>\n";
    for (int i = 0; i < map.GetCount(); ++i)
        AppendDeviceXML(out, map[i], mask, full, false);
    out += "\n</root>\n";
    return out;
}
