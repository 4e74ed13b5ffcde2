#include "model/LengthUnit.h"

#include "model/SettingsSource.h"

#include <cctype>

std::atomic<int>& GetLengthUnit()
{
    static std::atomic<int> unit{LU_METERS};
    return unit;
}

int IsFeetUnit(std::string_view text)
{
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "meters")
        return LU_METERS;
    return LU_FEET;
}

int LoadLengthUnit(const SettingsSource& settings)
{
    const std::string text = settings.ReadText("Units", "Length").value_or("Meters");
    const int unit = IsFeetUnit(text);
    GetLengthUnit() = unit;
    return unit;
}

double FeetToMeters(double feet)
{
    return feet * 0.3048;
}

double MetersToFeet(double meters)
{
    return meters / 0.3048;
}

std::string LengthUnitSuffix(int unit)
{
    switch (unit) {
    case LU_METERS:
        return "m";
    case LU_FEET:
        return "ft";
    default:
        return {};
    }
}
