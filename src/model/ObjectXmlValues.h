#pragma once
// Inside the object-list readers: turning scanned values into the stored
// types (scales, char codes, length units) and storing them in an object.

#include "model/ObjectXmlText.h"

namespace {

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
inline bool ChargeAt(ObjectXmlParse& parse, size_t units, const pugi::xml_node& at)
{
    return parse.Charge(units, at);
}

inline bool ChargeAt(ObjectXmlParse& parse, size_t units, const LightNode&)
{
    return parse.TryCharge(units);
}

inline void FailAt(ObjectXmlParse& parse, const std::string& why, const pugi::xml_node& at)
{
    parse.Fail(why, at);
}

inline void FailAt(ObjectXmlParse&, const std::string&, const LightNode&) {}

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

} // namespace
