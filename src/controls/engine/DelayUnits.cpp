#include "controls/engine/DelayUnits.h"

#include <cctype>

namespace DelayUnits {

const char* Name(int unit)
{
    switch (unit) {
    case M:
        return "m";
    case FT:
        return "ft";
    case MS:
        return "ms";
    case FS:
        return "FS";
    default:
        return nullptr;
    }
}

int FromName(std::string_view name)
{
    for (int u = M; u <= FS; ++u)
        if (name == Name(u))
            return u;
    return -1;
}

double SamplesToUnit(double x, int unit, double rate)
{
    switch (unit) {
    case M:
        return x / rate * SpeedOfSound;
    case FT:
        return x / rate * SpeedOfSound / MetersPerFoot;
    case MS:
        return x * 1000.0 / rate;
    case FS:
        return x;
    default:
        return -1.0;
    }
}

double UnitToSamples(double v, int unit, double rate)
{
    switch (unit) {
    case M:
        return rate * v / SpeedOfSound;
    case FT:
        return MetersPerFoot * v * rate / SpeedOfSound;
    case MS:
        return v / 1000.0 * rate;
    case FS:
        return v;
    default:
        return -1.0;
    }
}

std::optional<double> RateOf(long long v)
{
    for (long long r : {96000LL, 192000LL, 48000LL})
        if (v > r - 1000 && v < r + 1000)
            return static_cast<double>(r);
    return std::nullopt;
}

} // namespace DelayUnits

EditUnitChoice ChooseEditUnit(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The text becomes part of a printf pattern: a '%' must stay a character.
    std::string shown;
    for (char c : text) {
        shown += c;
        if (c == '%')
            shown += '%';
    }
    EditUnitChoice out;
    if (lower == "db") {
        out.kind = EditUnitChoice::Pattern;
        out.pattern = "%.1f " + shown;
    } else if (lower == "dbf") {
        out.kind = EditUnitChoice::dBf;
    } else if (lower == "dbs_48k") {
        out.kind = EditUnitChoice::dBs48k;
    } else if (lower == "dbs_96k") {
        out.kind = EditUnitChoice::dBs96k;
    } else if (lower == "hex") {
        out.kind = EditUnitChoice::Hex;
    } else if (lower == "ip") {
        out.kind = EditUnitChoice::IP;
    } else if (lower == "delay") {
        out.kind = EditUnitChoice::Keep;
    } else {
        out.kind = EditUnitChoice::Pattern;
        out.lengthMode = text == "m" || text == "ft";
        out.pattern = "%.2f " + shown;
    }
    return out;
}
