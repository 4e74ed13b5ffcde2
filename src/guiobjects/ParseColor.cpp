#include "guiobjects/ParseColor.h"

#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

struct NamedColor {
    const char* name;
    int r, g, b;
};

// Plain "red", "green" and "blue" are the dark variants; the "lt" forms the
// full ones. Light cyan answers only to "ltyan", as descriptions spell it.
constexpr NamedColor kNames[] = {
    {"red", 128, 0, 0},       {"blue", 0, 0, 128},         {"green", 0, 128, 0},      {"white", 255, 255, 255},
    {"black", 0, 0, 0},       {"gray", 128, 128, 128},     {"ltgray", 192, 192, 192}, {"brown", 128, 128, 0},
    {"magenta", 128, 0, 255}, {"cyan", 0, 128, 128},       {"yellow", 255, 255, 0},   {"ltred", 255, 0, 0},
    {"ltgreen", 0, 255, 0},   {"ltyellow", 255, 255, 192}, {"ltblue", 0, 0, 255},     {"ltmagenta", 255, 0, 255},
    {"ltyan", 0, 255, 255},
};

// The decimal reading of atoi (blanks, optional sign, digits up to the first
// other character), kept to its low 8 bits without overflowing on long texts.
int Low8OfDecimal(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    uint32_t v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        v = v * 10u + static_cast<uint32_t>(s[i] - '0');
    if (negative)
        v = 0u - v;
    return static_cast<int>(v & 0xFFu);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QColor ParseColor(std::string text, const QColor& def)
{
    std::vector<std::string_view> pieces;
    {
        std::string_view rest(text);
        while (true) {
            const size_t comma = rest.find(',');
            const std::string_view piece = rest.substr(0, comma);
            if (!piece.empty())
                pieces.push_back(piece);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (pieces.size() >= 3)
        return QColor(Low8OfDecimal(pieces[0]), Low8OfDecimal(pieces[1]), Low8OfDecimal(pieces[2]));

    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& n : kNames)
        if (lower == n.name)
            return QColor(n.r, n.g, n.b);

    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t v = 0; // only the low 24 bits count, so wrapping on long texts is harmless
        for (size_t i = 2; i < text.size(); ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0)
                break;
            v = (v << 4) | static_cast<uint32_t>(d);
        }
        return QColor(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                      static_cast<int>(v & 0xFF));
    }
    return def;
}
