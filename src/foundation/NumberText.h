#pragma once
// Numbers as text and text as numbers, always with the dot as the decimal
// point and never through the C library's locale. A GUI toolkit sets that
// locale from the user's environment when it starts, and from then on strtod,
// sscanf("%f"), printf("%f") and std::stod read and write a decimal comma on
// a German or French desktop, while the device protocol, the installed and
// stored files and the program's own texts all use the dot. Every conversion
// between a floating-point number and text goes through here.
//
// No state; safe on any thread.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace NumberText {

// What ScanPrefix read: the number and how many characters it took.
struct Scanned {
    double value = 0.0;
    std::size_t used = 0;
};

// A decimal number at the start of text: an optional sign ('+' or '-'),
// digits with at most one '.', at least one digit, and an exponent ('e' or
// 'E', optional sign, digits) only when digits follow it ("2e" reads 2 and
// leaves the "e"). No blanks are skipped, and "inf", "nan" and hexadecimal
// forms are no numbers. Too large for a double: nothing; too small: zero with
// its sign, as the nearest double.
std::optional<Scanned> ScanPrefix(std::string_view text);

// The whole text as one number in the form of ScanPrefix; blanks around it
// are allowed, anything else after it is not.
std::optional<double> Scan(std::string_view text);
std::optional<float> ScanFloat(std::string_view text);

// "%.Nf": decimals digits after the point (0 gives none and no point).
std::string Fixed(double value, int decimals);
// "%.Ng": precision significant digits, trailing zeros dropped.
std::string General(double value, int precision = 6);
// The shortest text that reads back to the same number.
std::string Shortest(double value);
std::string Shortest(float value);

// printf for floating-point numbers: pattern holds literal text, "%%" and
// conversions %[flags][width][.precision]conversion with the flags "-+ #0"
// and the conversions f F e E g G (an 'l' or 'L' before the conversion is
// passed over); each conversion takes the next value. A conversion without a
// value left, and every other '%', is written as it stands, so a pattern from
// a file can never read beyond the values given.
std::string Format(std::string_view pattern, const double* values, std::size_t count);
inline std::string Format(std::string_view pattern, std::initializer_list<double> values)
{
    return Format(pattern, values.begin(), values.size());
}

} // namespace NumberText
