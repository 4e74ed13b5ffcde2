#include "guiobjects/GuiXml.h"

#include "foundation/XmlEscape.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace GuiXml {

int ParseDecimal(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        if (v <= INT_MAX)
            v = v * 10 + (s[i] - '0');
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

std::string EscapeText(std::string_view text)
{
    return XmlEscaped(text, XmlField::Text, XmlFormat::GuiDescription);
}

std::string EscapeAttr(std::string_view text)
{
    return XmlEscaped(text, XmlField::Attribute, XmlFormat::GuiDescription);
}

bool IsXmlName(std::string_view name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto u = static_cast<unsigned char>(name[i]);
        const bool start = std::isalpha(u) || u == '_' || u == ':' || u >= 0x80;
        const bool rest = start || std::isdigit(u) || u == '-' || u == '.';
        if (!(i == 0 ? start : rest))
            return false;
    }
    return true;
}

} // namespace GuiXml
