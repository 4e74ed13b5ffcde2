#include "deviceview/DCtrlXml.h"

#include "foundation/XmlEscape.h"
#include "foundation/NumberText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

int ScanIntText(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long long v = 0;
    std::size_t digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL)
            return DCtrlXml::INT_NULL;
    }
    if (digits == 0)
        return DCtrlXml::INT_NULL;
    v = negative ? -v : v;
    if (v > INT_MAX)
        return DCtrlXml::INT_NULL;
    return static_cast<int>(v);
}

enum class Read { Missing, Refused, Value };

// An attribute as a number: missing, refused (non-finite or out of range), or
// a value; text that is no number reads as 0, as an unreadable number becomes
// the value the caller's lower bound makes of it.
Read ScanDouble(const pugi::xml_node& node, const char* name, double& out)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return Read::Missing;
    std::string text = a.value();
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    text.erase(0, i);
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
    std::replace(text.begin(), text.end(), ',', '.');
    // from_chars takes no locale: a German desktop reads the same files.
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range)
        return Read::Refused;
    if (ec != std::errc()) {
        out = 0;
        return Read::Value;
    }
    (void)end;
    if (!std::isfinite(v))
        return Read::Refused;
    out = v;
    return Read::Value;
}

double Clamp(double v, double low, double high)
{
    return std::min(std::max(v, low), std::max(low, high));
}

// The element's own text; nullopt when it has none.
std::optional<std::string> Text(const pugi::xml_node& node)
{
    const char* t = node.text().get();
    if (!t || !*t)
        return std::nullopt;
    return std::string(t);
}

std::string Tag(const char* name, const std::string& text)
{
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

} // namespace

namespace DCtrlXml {

int ScanInt(std::string_view s)
{
    return ScanIntText(s);
}

std::string TextElement(const char* name, std::string_view text)
{
    return Tag(name, XmlEscaped(text, XmlField::Text, XmlFormat::DeviceViewRecord));
}

std::string Number(double v)
{
    return NumberText::General(v, 17);
}

std::string Body(const std::string& typeKeyword, const DCtrlCommon& c)
{
    const LogicalRect& r = c.rect;
    std::string s;
    s += Tag("TypeName", typeKeyword) + "\n";
    s += Tag("devid", std::to_string(c.devId)) + "\n";
    // Width and height are taken in single precision, as the object holds them.
    const float cx = r.right - r.left;
    const float cy = r.bottom - r.top;
    s += "<ScreenSizeV cx=\"" + Number(cx) + "\" cy=\"" + Number(cy) + "\"/>\n";
    s += "<PosV x=\"" + Number(r.left) + "\" y=\"" + Number(r.top) + "\"/>\n";
    s += Tag("Follower", c.follower ? "true" : "false") + "\n";
    s += Tag("Locked", c.locked ? "true" : "false");
    return s;
}

std::string Element(const std::string& typeKeyword, const std::string& content)
{
    std::string s = "<" + typeKeyword + ">\r\n";
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        s += "\t";
        s += line;
        s += "\r\n";
        start = end + 1;
    }
    s += "</" + typeKeyword + ">";
    return s;
}

int Load(const pugi::xml_node& element, DCtrlCommon& c, const SheetLimits& sheet, const OwnTagReader& ownTag)
{
    int count = 0;
    for (const pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        if (!std::strcmp(name, "devid")) {
            if (const auto t = Text(child))
                c.devId = ScanInt(*t);
            ++count;
        } else if (!std::strcmp(name, "xp")) {
            ++count;
        } else if (!std::strcmp(name, "ScreenSizeV")) {
            double cx = c.rect.Width();
            double cy = c.rect.Height();
            ScanDouble(child, "cx", cx);
            ScanDouble(child, "cy", cy);
            cx = Clamp(cx, MIN_SIZE, sheet.width);
            cy = Clamp(cy, MIN_SIZE, sheet.height);
            c.rect.right = c.rect.left + static_cast<float>(cx);
            c.rect.bottom = c.rect.top + static_cast<float>(cy);
            ++count;
        } else if (!std::strcmp(name, "PosV")) {
            double x = c.rect.left;
            double y = c.rect.top;
            ScanDouble(child, "x", x);
            ScanDouble(child, "y", y);
            x = Clamp(x, 0.0, sheet.width);
            y = Clamp(y, 0.0, sheet.height);
            const float w = c.rect.Width();
            const float h = c.rect.Height();
            c.rect.left = static_cast<float>(x);
            c.rect.top = static_cast<float>(y);
            c.rect.right = c.rect.left + w;
            c.rect.bottom = c.rect.top + h;
            ++count;
        } else if (!std::strcmp(name, "Follower") || !std::strcmp(name, "Locked")) {
            bool& flag = name[0] == 'F' ? c.follower : c.locked;
            if (const auto t = Text(child))
                flag = *t == "TRUE" || *t == "true";
            ++count;
        } else if (ownTag && ownTag(child) >= 0) {
            ++count;
        }
    }
    return count;
}

} // namespace DCtrlXml
