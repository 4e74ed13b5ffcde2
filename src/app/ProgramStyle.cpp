#include "app/ProgramStyle.h"

#include "guiobjects/ImageCache.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr const char* RecordKeys[ProgramStyle::RecordColourCount] = {
    "editpaper",
    "edittext",
    "edithighlight",
    "edithighlighttext",
    "buttonface",
    "buttontext",
    "spinbuttonmonocolor",
    "spinbuttonmonocolorh",
    "spinbuttonmonocolorp",
    "spinbuttonmonocolord",
    "diagrampaper",
    "diagramtext",
};

bool ReadComponent(const pugi::xml_node& e, const char* name, int& out)
{
    const pugi::xml_attribute a = e.attribute(name);
    if (!a)
        return false;
    out = std::clamp(a.as_int(), 0, 255);
    return true;
}

QImage PlainLook(const QColor& colour)
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

} // namespace

const char* ProgramStyle::RecordKey(int i)
{
    return i >= 0 && i < RecordColourCount ? RecordKeys[i] : nullptr;
}

QColor& ProgramStyle::Record(std::string_view key)
{
    for (int i = 0; i < RecordColourCount; ++i)
        if (key == RecordKeys[i])
            return record[static_cast<std::size_t>(i)];
    static QColor none;
    none = QColor();
    return none;
}

void ProgramStyle::Xmlize(pugi::xml_node& style, bool storing)
{
    if (storing) {
        for (int i = 0; i < RecordColourCount; ++i) {
            const QColor& c = record[static_cast<std::size_t>(i)];
            if (!c.isValid())
                continue;
            pugi::xml_node n = style.append_child(RecordKeys[i]);
            n.append_attribute("red") = c.red();
            n.append_attribute("green") = c.green();
            n.append_attribute("blue") = c.blue();
        }
        return;
    }
    for (int i = 0; i < RecordColourCount; ++i)
        ReadPartialColour(style.child(RecordKeys[i]), record[static_cast<std::size_t>(i)]);

    if (const pugi::xml_node b = style.child("Button")) {
        for (int i = 0; i < 4; ++i) {
            const std::string im = b.attribute(("im" + std::to_string(i + 1)).c_str()).value();
            if (im.empty())
                continue;
            // Names from the file are pictures inside the installation only.
            const QImage img = GetInstalledImage(im);
            if (!img.isNull())
                button[static_cast<std::size_t>(i)].state = img;
        }
        // Colours after images: a colour replaces the picture of its look.
        for (int i = 0; i < 4; ++i)
            if (const pugi::xml_attribute a = b.attribute(("color" + std::to_string(i + 1)).c_str()))
                button[static_cast<std::size_t>(i)].state = PlainLook(ColourOfNumber(ParseCNumber(a.value())));
        pressOffset = QPoint(b.attribute("OffsetX").as_int(1), b.attribute("OffsetY").as_int(1));
    }
    if (const pugi::xml_node logo = style.child("Logo")) {
        const std::string name = logo.attribute("image").value();
        if (!name.empty())
            Logo = GetInstalledImage(name);
    }
}

pugi::xml_node FindStyleElement(const pugi::xml_document& doc)
{
    for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling())
        if (top.type() == pugi::node_element)
            if (const pugi::xml_node s = top.child("style"))
                return s;
    return {};
}

bool ReadPartialColour(const pugi::xml_node& element, QColor& colour)
{
    int r = 0;
    if (!element || !ReadComponent(element, "red", r))
        return false;
    int g = colour.isValid() ? colour.green() : 0;
    int b = colour.isValid() ? colour.blue() : 0;
    ReadComponent(element, "green", g);
    ReadComponent(element, "blue", b);
    colour = QColor(r, g, b);
    return true;
}

long ParseCNumber(std::string_view text)
{
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (end == s.c_str() || errno == ERANGE)
        return 0;
    return v;
}

QColor ColourOfNumber(long rgb)
{
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}
