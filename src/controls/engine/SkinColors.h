#pragma once
// The colour arithmetic of the program's own look: the nineteen system colours
// derived from one base colour, and their XML form (one child element per
// colour, attributes "red", "green", "blue"). No toolkit: the Qt skin maps the
// result onto the application palette.

#include <array>
#include <optional>
#include <string>

namespace pugi {
class xml_node;
}

struct SkinRgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const SkinRgb&, const SkinRgb&) = default;
};

// The system colours in the order of their XML keys.
enum SkinColorId : int {
    SKIN_FACE,
    SKIN_SHADOW,
    SKIN_LTFACE,
    SKIN_DKSHADOW,
    SKIN_HIGHLIGHT,
    SKIN_DISABLED,
    SKIN_PAPER,
    SKIN_TEXT,
    SKIN_HIGHLIGHTTEXT,
    SKIN_LIGHT,
    SKIN_MENU,
    SKIN_MENUTEXT,
    SKIN_MENUMARK,
    SKIN_INFO,
    SKIN_INFOTEXT,
    SKIN_MARK,
    SKIN_LABEL,
    SKIN_LABELBOXTEXT,
    SKIN_LABELBOX,
    SKIN_COLOR_COUNT
};

// A colour that is not set (Null) is empty.
using SkinColorSet = std::array<std::optional<SkinRgb>, SKIN_COLOR_COUNT>;

// "face", "shadow", ... "labelbox"; nullptr outside the range.
const char* SkinColorKey(int id);

// c1 moved towards c2 by alpha/255 per channel: alpha is limited to 0..255,
// and alphas from 128 up count one more (255 becomes 256), so 255 gives c2
// exactly and 0 gives c1.
SkinRgb SkinBlend(const SkinRgb& c1, const SkinRgb& c2, int alpha);

// The system colours of the skin:
//   face = Blend(base, light, level)          shadow = Blend(base, dark, level)
//   light face = Blend(base, light, level+20) dark shadow = Blend(base, dark, level+20)
//   disabled = Blend(dark, base, level+20)    paper = Blend(base, light, level+40)
//   text = Blend(base, dark, level+40)        highlight text = Blend(base, light, level+60)
//   light, label box = the standard highlight; menu, info = paper;
//   menu text, info text, mark, label, label box text = text.
// Highlight and menu mark keep the standard skin's values (`standard`).
SkinColorSet DeriveSkinColors(const SkinRgb& base, int level, const SkinRgb& light, const SkinRgb& dark,
                              const SkinColorSet& standard);

// One colour element: the attributes "red", "green", "blue". Reading gives
// false (and leaves out) unless all three are whole numbers 0..255.
bool ReadSkinColor(const pugi::xml_node& element, SkinRgb& out);
void WriteSkinColor(pugi::xml_node& parent, const char* key, const SkinRgb& colour);

// Appends one child per set colour, in key order; unset colours are left out.
void StoreSkinColors(pugi::xml_node& element, const SkinColorSet& colours);

// Reads the children named by the keys (first of each name) into `colours`;
// keys that are absent leave their colour. A colour element without three
// whole numbers 0..255 is malformed: then nothing is changed, `error` names the
// element, and the result is false.
bool LoadSkinColors(const pugi::xml_node& element, SkinColorSet& colours, std::string* error = nullptr);
