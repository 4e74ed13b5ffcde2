#pragma once
// Text converters of the edit fields: a device value shown as text and the
// user's text read back, plus the per-character filter applied while typing.
//
// Each converter is a stateless class of static functions, so the Qt edit
// fields and the GUI objects wrap the same code and tests need no display.
// `Scan` returns no value for text it cannot read: a field then refuses the
// text and nothing reaches the device (a typo must never turn into a valid
// value). `Filter` returns the character to insert, or 0 to refuse it.
//
// Integer Null is INT_MIN and double Null is -1e308, as everywhere the values
// are stored; a Null value formats as the empty text.

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ValueConvert {
inline constexpr int IntNull = INT_MIN;
inline constexpr double DoubleNull = -1e308;
// At most `decimals` decimals (0 .. 12), trailing zeros and a bare point
// dropped, "-0" as "0": 2 and -6.0206 give "-6.02", 0 and 1.5 give "2".
// Empty for a value that is not finite.
std::string FormatFixed(double value, int decimals);
} // namespace ValueConvert

// Upper-case hexadecimal without prefix; negative values as "-" and the
// magnitude's digits.
class ConvertHex {
public:
    static std::string Format(int v);
    // Upper or lower case, an optional leading "-". Empty text is 0. Refused:
    // any other character, and more than 32 bits of digits.
    static std::optional<int> Scan(std::string_view text);
    // 0-9 and A-F pass, a-f become A-F, everything else is refused.
    static char Filter(char c);
};

// An IPv4 address held in one int, the most significant byte first.
class ConvertIP {
public:
    static std::string Format(int v);
    // Four decimal parts 0..255 split at "."; empty parts (doubled dots) are
    // dropped. Empty text is 0. Refused: another number of parts, a part above
    // 255, a part that is not all digits.
    static std::optional<int> Scan(std::string_view text);
    // Digits and "." pass.
    static char Filter(char c);
};

// A linear gain factor shown in dB: factor 1.0 is "0 dB".
class ConvertdBf {
public:
    // Clamped to 1e-7 .. 1e7, 20 log10 in single precision, at most two
    // decimals, " dB" appended. Null or NaN gives the empty text.
    static std::string Format(double x);
    // A decimal number (optionally followed by the unit "dB"), clamped to
    // -140 .. 140 dB, back to the factor in single precision. Refused: empty
    // text, no number, other trailing text, a non-finite number.
    static std::optional<double> Scan(std::string_view text);
};

// A per-sample release coefficient shown as a rate in dB per second.
class ConvertdBs {
public:
    static std::string Format(double x, double sampleRate);
    // The sign of the number is dropped; "dB/s" or "dB" may follow it.
    static std::optional<double> Scan(std::string_view text, double sampleRate);
};

class ConvertdBs_48k {
public:
    static std::string Format(double x) { return ConvertdBs::Format(x, 48000.0); }
    static std::optional<double> Scan(std::string_view text) { return ConvertdBs::Scan(text, 48000.0); }
};

class ConvertdBs_96k {
public:
    static std::string Format(double x) { return ConvertdBs::Format(x, 96000.0); }
    static std::optional<double> Scan(std::string_view text) { return ConvertdBs::Scan(text, 96000.0); }
};

// The binary view of the hexadecimal edit field: the low 32 bits, most
// significant first, no leading zeros (0 is the empty text).
class ConvertBin {
public:
    static std::string Format(std::int64_t v);
    // Each '1' shifts in a one, each '0' a zero; other characters are skipped
    // (the filter keeps them out of a typed text). Empty text is 0.
    static std::optional<std::int64_t> Scan(std::string_view text);
    static char Filter(char c);
};

// The decimal view of the hexadecimal edit field: the low 32 bits unsigned.
class ConvertDez {
public:
    static std::string Format(std::int64_t v);
    // Decimal digits only; empty text is 0. Refused: any other character, and
    // a number beyond 64 bits.
    static std::optional<std::int64_t> Scan(std::string_view text);
    static char Filter(char c);
};
