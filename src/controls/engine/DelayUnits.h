#pragma once
// Delays as the devices hold them: whole samples at the device's sample rate
// (48, 96 or 192 kHz), shown to the user as metres or feet of sound travel,
// milliseconds or samples. All arithmetic is in double precision in one fixed
// order, so a typed value always becomes the same number of samples as the
// devices' own tools compute for it.

#include <optional>
#include <string>
#include <string_view>

namespace DelayUnits {

enum Unit : int { M = 0, FT = 1, MS = 2, FS = 3 };

// The rate a device is assumed to run at until it reports its own.
inline constexpr double DefaultRate = 96000.0;
inline constexpr double SpeedOfSound = 343.0;
// 0.3048 as single precision widened: files and devices were made with it.
inline constexpr double MetersPerFoot = static_cast<double>(0.3048f);

// "m", "ft", "ms", "FS"; null for any other number.
const char* Name(int unit);
// The unit of exactly one of the four names (case counts); -1 otherwise.
int FromName(std::string_view name);

// Samples shown in the unit; -1.0 for a unit outside the four.
double SamplesToUnit(double samples, int unit, double rate);
// A shown value as samples, not yet truncated; -1.0 for a unit outside the four.
double UnitToSamples(double value, int unit, double rate);

// The rate a device's sample-rate value stands for: 48000, 96000 or 192000
// when it lies within 999 of one of them; nothing for any other value.
std::optional<double> RateOf(long long deviceValue);

} // namespace DelayUnits

// How an edit field shows its number, chosen from a "Unit" text.
struct EditUnitChoice {
    enum Kind { Pattern, dBf, dBs48k, dBs96k, Hex, IP, Keep };
    Kind kind = Keep;
    // For Pattern: the printf pattern of the number ("%.1f dB", "%.2f m").
    std::string pattern;
    // The text is exactly "m" or "ft": the field shows a length.
    bool lengthMode = false;
};

// "db" in any case gives "%.1f <text>"; "dbf", "dbs_48k", "dbs_96k", "hex",
// "ip" in any case choose their converters; "delay" in any case keeps the
// field as it is; any other text, the empty one included, gives
// "%.2f <text>". A '%' in the text is doubled so it shows as written.
EditUnitChoice ChooseEditUnit(std::string_view text);
