#pragma once
// The seven value types of the control objects and everything that turns one
// into another: parameter texts into values, raw values into what a control
// shows and back, and values into the text a label shows.
//
// A value type T is char, int, float or one of the tagged ints of
// model/SpecDataObj.h; U is the element type of the data object it is built
// for (char, int, float). Raw is the stored form: the byte, the int, the float,
// or the tagged type's scaled int.
//
// Every conversion from a double into an integer saturates (NaN gives 0,
// infinities and out-of-range values the nearest end) so that no text and no
// device value can reach undefined behaviour; scaled products are truncated
// after a relative tolerance so that 0.29 V is 29 hundredths, not 28.

#include "model/SpecDataObj.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// The integer at the start of the text, base 10, after leading blanks; what
// follows it is ignored ("12abc" is 12, "0x1F" is 0). Empty when the text does
// not start with a number. Values beyond 64 bits saturate.
std::optional<int64_t> ScanInt(std::string_view text);
// The decimal number at the start of the text, after leading blanks, with a
// point or a comma as decimal separator and an optional exponent (" 2.5dB" is
// 2.5, "1,5" is 1.5). Locale-independent. Empty when there is no number.
std::optional<double> ScanDouble(std::string_view text);

// d truncated toward zero as a 64-bit integer, saturating; NaN gives 0.
int64_t SaturateInt64(double d);
// The 64-bit value clamped to the 32-bit range.
int32_t SaturateInt32(int64_t v);
// d x scale truncated toward zero, except that a product within a relative
// 1e-9 of a whole number is that number; saturated to 32 bits.
int32_t TruncScaled(double d, int scale);

template <class T> struct ValueTraits;

template <> struct ValueTraits<char> {
    using U = char;
    static constexpr int scale = 1;
    static constexpr int bits = 8;
    static U Raw(char v) { return v; }
    static char FromRaw(U u) { return u; }
    static double Shown(char v) { return static_cast<double>(static_cast<signed char>(v)); }
    static int64_t Whole(char v) { return static_cast<signed char>(v); }
    // The low eight bits of the whole number: 256 is 0, 300 is 44, -1 the byte 255.
    static char FromWhole(int64_t n) { return static_cast<char>(static_cast<uint8_t>(static_cast<uint64_t>(n))); }
    static char FromShown(double d) { return FromWhole(SaturateInt64(d)); }
    static char One() { return 1; }
};

template <> struct ValueTraits<int> {
    using U = int;
    static constexpr int scale = 1;
    static constexpr int bits = 32;
    static U Raw(int v) { return v; }
    static int FromRaw(U u) { return u; }
    static double Shown(int v) { return static_cast<double>(v); }
    static int64_t Whole(int v) { return v; }
    static int FromWhole(int64_t n) { return SaturateInt32(n); }
    static int FromShown(double d) { return SaturateInt32(SaturateInt64(d)); }
    static int One() { return 1; }
};

template <> struct ValueTraits<float> {
    using U = float;
    static constexpr int scale = 1;
    static constexpr int bits = 32;
    static U Raw(float v) { return v; }
    static float FromRaw(U u) { return u; }
    static double Shown(float v) { return static_cast<double>(v); }
    static int64_t Whole(float v) { return SaturateInt64(v); }
    static float FromWhole(int64_t n) { return static_cast<float>(n); }
    static float FromShown(double d) { return static_cast<float>(d); }
    static float One() { return 1.0f; }
};

// The tagged ints: raw = shown x scale.
template <class Tag>
requires requires
{
    Tag::scale;
}
struct ValueTraits<Tag> {
    using U = int;
    static constexpr int scale = Tag::scale;
    static constexpr int bits = 32;
    static U Raw(Tag v) { return v.value; }
    static Tag FromRaw(U u) { return Tag{u}; }
    // float(raw) / scale in single precision, widened: raw 1 of a gain shows
    // 0.10000000149011612, as the controls have always shown it.
    static double Shown(Tag v) { return static_cast<double>(static_cast<float>(v.value) / static_cast<float>(scale)); }
    static int64_t Whole(Tag v) { return v.value / scale; }
    static Tag FromWhole(int64_t n) { return Tag{SaturateInt32(n * scale)}; }
    static Tag FromShown(double d) { return Tag{TruncScaled(d, scale)}; }
    static Tag One() { return Tag{scale}; }
};

template <class T> using ElementOf = typename ValueTraits<T>::U;

// The value of a parameter text, or empty when the text holds no number
// (callers log and ignore such a parameter instead of applying a null value).
template <class T> std::optional<T> ScanValue(std::string_view text);

// Text of one element as labels show it: a char its character, an int its
// decimal text (the null int none), a float up to ten significant digits, a
// tagged value "%.1f" / "%.3f" / "%.2f" of its shown value.
template <class T> void AppendValueText(std::string& out, ElementOf<T> element);

// Equality of raw values; NaN equals nothing.
template <class T> bool SameRaw(T a, T b)
{
    return ValueTraits<T>::Raw(a) == ValueTraits<T>::Raw(b);
}

// The bits of a raw value for bit tests and bit switches: char 8 bits, the
// others 32 (a float through a saturated unsigned 32-bit integer).
template <class T> uint32_t RawBits(T v)
{
    if constexpr (std::is_same_v<T, float>) {
        const int64_t n = SaturateInt64(v);
        return static_cast<uint32_t>(n < 0 ? 0 : (n > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : n));
    } else if constexpr (std::is_same_v<T, char>) {
        return static_cast<uint8_t>(v);
    } else {
        return static_cast<uint32_t>(ValueTraits<T>::Raw(v));
    }
}
template <class T> T FromRawBits(uint32_t bits)
{
    if constexpr (std::is_same_v<T, float>)
        return static_cast<float>(bits);
    else if constexpr (std::is_same_v<T, char>)
        return static_cast<char>(static_cast<uint8_t>(bits));
    else
        return ValueTraits<T>::FromRaw(static_cast<int>(bits));
}
