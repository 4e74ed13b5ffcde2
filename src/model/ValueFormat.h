#pragma once
// Texts of object values shared by the object dumps, the object-list XML and
// the control objects, so that a value reads the same everywhere.

#include <string>

// The raw value in single precision divided by 10 / 1000 / 100 in single
// precision, written with "%.1f" / "%.3f" / "%.2f" (gain and temp, quali,
// voltage). The two-argument forms append to `out` and return it.
std::string FormatTenths(const int& value);
std::string FormatThousandths(const int& value);
std::string FormatHundredths(const int& value);
std::string& FormatTenths(std::string& out, const int& value);
std::string& FormatThousandths(std::string& out, const int& value);
std::string& FormatHundredths(std::string& out, const int& value);

// A character widened to int with its sign, as C source would write it: the
// byte itself from 32 on (bytes 128..254 pass unchanged), "\a".."\r" for 7..13,
// "\x%02x" for every other value (-1 included, which is the byte 255).
std::string CharToCEscape(int c);

// x + 0.5 truncated toward zero to a 32-bit integer: halves round up for
// x >= -0.5, values below round toward zero (-2.7 gives -2). Values beyond the
// 32-bit range saturate.
double RoundViaInt(double x);

// A float as the shortest decimal text that reads back to the same float.
std::string FloatToText(float value);
