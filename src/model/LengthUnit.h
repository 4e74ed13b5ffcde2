#pragma once
// The installation's unit of length (metres or feet) and its conversions.

#include <atomic>
#include <string>
#include <string_view>

class SettingsSource;

enum LengthUnitValue : int {
    LU_METERS = 0,
    LU_FEET = 1,
};

// The process-wide unit setting, LU_METERS until start-up sets it. Readers on
// any thread see a whole value.
std::atomic<int>& GetLengthUnit();

// 0 for "meters" in any mix of case, 1 for "feet" and for every other text.
int IsFeetUnit(std::string_view text);

// Reads the setting "Length" of section "Units" ("Meters" when it is not set),
// stores the unit in GetLengthUnit() and returns it.
int LoadLengthUnit(const SettingsSource& settings);

// 1 ft = 0.3048 m exactly.
double FeetToMeters(double feet);
double MetersToFeet(double meters);

// "m" for metres, "ft" for feet, empty for anything else.
std::string LengthUnitSuffix(int unit);
