#pragma once
// The look parameters every edit field of a screen description shares:
// "Color", "Fontname", "Fontsize" (1..199), "Fontmode" (Bold, Italic,
// Underline), the paper colours "PaperCol", "DisabledCol", "FocusCol",
// "InvalidCol", and "EdgeStylepath" (four pictures inside the installation).

#include "controls/EditFieldStyle.h"
#include "guiobjects/CInit.h"

class QWidget;

// Reads them into style and the field's font; baseFontHeight becomes the
// font's pixel height at zoom 1 when "Fontsize" is given. Parameters that are
// absent leave what the field has; refused ones are logged.
void ReadEditFieldLook(const CInit& record, QWidget& field, EditFieldStyle& style, int& baseFontHeight);
