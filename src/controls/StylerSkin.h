#pragma once
// The program's own look: the system colours derived from one base colour,
// the control images of StylerCtrlsImg, the colours' XML element and the
// repaint of every window. The style loader applies it at start-up (base
// RGB(141,170,200), level 180, light white, dark black), then loads the style
// file's colours with Xmlize, then repaints with RefreshAll.
//
// System colours -> application palette (every colour group unless noted):
//   face            Window, Button
//   shadow          Dark, Mid
//   ltface          Midlight
//   dkshadow        Shadow
//   light           Light
//   highlight       Highlight
//   highlighttext   HighlightedText
//   paper           Base, AlternateBase
//   text            Text, ButtonText (active and inactive groups)
//   label           WindowText (active and inactive groups)
//   disabled        WindowText, Text, ButtonText of the Disabled group
//   info            ToolTipBase
//   infotext        ToolTipText
//   menu            Window, Base, Button of the QMenu and QMenuBar palettes
//   menutext        WindowText, Text, ButtonText of the QMenu and QMenuBar palettes
//   menumark        Highlight of the QMenu and QMenuBar palettes
//   mark, labelbox, labelboxtext: no palette role; the program's own controls
//                   read them with GetSystemColor.
// Everything here runs on the GUI thread; Apply called elsewhere is posted there.

#include "controls/engine/SkinColors.h"

#include <QColor>
#include <QPalette>

namespace pugi {
class xml_node;
}

namespace StylerSkin {

// The system colour (an invalid QColor when it is Null).
QColor GetSystemColor(SkinColorId id);
// Sets one system colour (an invalid QColor makes it Null) and the palettes.
void SetSystemColor(SkinColorId id, const QColor& colour);
SkinColorSet SystemColors();

// The standard skin: the wrapped style's standard palette, its colours as the
// system colours, no control images.
void ApplyStandard();
// The skin (see SkinColors.h for the arithmetic), its control images and palettes.
void Apply(const QColor& base, int level, const QColor& light, const QColor& dark);

// Storing appends one child per system colour in key order (Null colours are
// left out); loading sets the system colours whose keys are present. A
// malformed colour element changes nothing, logs a line and gives false.
bool Xmlize(pugi::xml_node& element, bool storing);
// One colour: storing appends the child `key` unless the colour is invalid;
// loading reads the first child `key`, leaving the colour when there is none or
// it is malformed (then false).
bool IoColor(pugi::xml_node& element, bool storing, const char* key, QColor& colour);

// Palette changes made while one lives (on the GUI thread) are set once,
// when the outermost ends: a style load passes through the standard skin and
// the derived one before the style file's colours, and only the last is to be
// seen. A palette equal to the one the skin set last is not set again.
class PaletteBatch {
public:
    PaletteBatch();
    ~PaletteBatch();
    PaletteBatch(const PaletteBatch&) = delete;
    PaletteBatch& operator=(const PaletteBatch&) = delete;

private:
    bool active_;
};

// Every visible top-level window and its children are laid out again and repainted.
void RefreshAll();

// The palette that `start` becomes under the mapping above (application roles only).
QPalette MakePalette(const SkinColorSet& colours, const QPalette& start);
// The system colours that a palette stands for (the mapping read backwards).
SkinColorSet ColoursOf(const QPalette& palette);

// The skin names of the program's text table, newline-separated.
const char* SkinNames();

} // namespace StylerSkin
