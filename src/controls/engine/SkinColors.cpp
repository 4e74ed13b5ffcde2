#include "controls/engine/SkinColors.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>

namespace {

const char* const kKeys[SKIN_COLOR_COUNT] = {
    "face",     "shadow",        "ltface", "dkshadow",     "highlight", "disabled", "paper",
    "text",     "highlighttext", "light",  "menu",         "menutext",  "menumark", "info",
    "infotext", "mark",          "label",  "labelboxtext", "labelbox",
};

int Channel(int c1, int c2, int a)
{
    // Arithmetic shift: a negative difference rounds towards c2's side the
    // same way for every channel.
    return std::clamp(c1 + (((c2 - c1) * a) >> 8), 0, 255);
}

bool ReadChannel(const pugi::xml_node& n, const char* name, int& out)
{
    const pugi::xml_attribute a = n.attribute(name);
    if (!a)
        return false;
    std::string_view s = a.value();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    int v = -1;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0 || v > 255)
        return false;
    out = v;
    return true;
}

} // namespace

const char* SkinColorKey(int id)
{
    return id >= 0 && id < SKIN_COLOR_COUNT ? kKeys[id] : nullptr;
}

SkinRgb SkinBlend(const SkinRgb& c1, const SkinRgb& c2, int alpha)
{
    alpha = std::clamp(alpha, 0, 255);
    const int a = alpha + (alpha >> 7);
    return {Channel(c1.r, c2.r, a), Channel(c1.g, c2.g, a), Channel(c1.b, c2.b, a)};
}

SkinColorSet DeriveSkinColors(const SkinRgb& base, int level, const SkinRgb& light, const SkinRgb& dark,
                              const SkinColorSet& standard)
{
    SkinColorSet c = standard;
    c[SKIN_FACE] = SkinBlend(base, light, level);
    c[SKIN_SHADOW] = SkinBlend(base, dark, level);
    c[SKIN_LTFACE] = SkinBlend(base, light, level + 20);
    c[SKIN_DKSHADOW] = SkinBlend(base, dark, level + 20);
    c[SKIN_DISABLED] = SkinBlend(dark, base, level + 20);
    c[SKIN_PAPER] = SkinBlend(base, light, level + 40);
    c[SKIN_TEXT] = SkinBlend(base, dark, level + 40);
    c[SKIN_HIGHLIGHTTEXT] = SkinBlend(base, light, level + 60);
    c[SKIN_LIGHT] = standard[SKIN_HIGHLIGHT];
    c[SKIN_MENU] = c[SKIN_PAPER];
    c[SKIN_INFO] = c[SKIN_PAPER];
    for (int id : {SKIN_MENUTEXT, SKIN_INFOTEXT, SKIN_MARK, SKIN_LABEL, SKIN_LABELBOXTEXT})
        c[id] = c[SKIN_TEXT];
    c[SKIN_LABELBOX] = standard[SKIN_HIGHLIGHT];
    c[SKIN_HIGHLIGHT] = standard[SKIN_HIGHLIGHT];
    c[SKIN_MENUMARK] = standard[SKIN_MENUMARK];
    return c;
}

bool ReadSkinColor(const pugi::xml_node& element, SkinRgb& out)
{
    SkinRgb c;
    if (!ReadChannel(element, "red", c.r) || !ReadChannel(element, "green", c.g) || !ReadChannel(element, "blue", c.b))
        return false;
    out = c;
    return true;
}

void WriteSkinColor(pugi::xml_node& parent, const char* key, const SkinRgb& colour)
{
    pugi::xml_node n = parent.append_child(key);
    n.append_attribute("red") = colour.r;
    n.append_attribute("green") = colour.g;
    n.append_attribute("blue") = colour.b;
}

void StoreSkinColors(pugi::xml_node& element, const SkinColorSet& colours)
{
    for (int id = 0; id < SKIN_COLOR_COUNT; ++id)
        if (colours[id])
            WriteSkinColor(element, kKeys[id], *colours[id]);
}

bool LoadSkinColors(const pugi::xml_node& element, SkinColorSet& colours, std::string* error)
{
    SkinColorSet read = colours;
    for (int id = 0; id < SKIN_COLOR_COUNT; ++id) {
        const pugi::xml_node n = element.child(kKeys[id]);
        if (!n)
            continue;
        SkinRgb c;
        if (!ReadSkinColor(n, c)) {
            if (error)
                *error = kKeys[id];
            return false;
        }
        read[id] = c;
    }
    colours = read;
    return true;
}
