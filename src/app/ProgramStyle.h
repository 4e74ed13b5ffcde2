#pragma once
// The installation's GUI style (#GUI/style.xml): the skin colours, twelve
// colours of the program's own controls, the looks of the program's button
// style and the logo of the main window's background.
//
// The style element is the child "style" of the first top-level element
// that has one. Colour elements carry "red", "green", "blue"; an element
// without "red" changes nothing, and a missing "green" or "blue" keeps that
// component of the colour in force (0 while it is unset).

#include "guiobjects/ButtonLook.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <array>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
class xml_document;
} // namespace pugi

struct ProgramStyle {
    // "editpaper", "edittext", ... "diagramtext", in this order.
    static constexpr int RecordColourCount = 12;
    static const char* RecordKey(int i);
    std::array<QColor, RecordColourCount> record;
    QColor& Record(std::string_view key);

    // The button style: looks normal, hot, pressed, disabled, and the offset of
    // the content while pressed.
    std::array<ButtonLook, 4> button;
    QPoint pressOffset{1, 1};
    QImage Logo;

    // Reads the record, "Button" and "Logo" of a style element (writing is
    // not needed by the program: storing writes the record only).
    void Xmlize(pugi::xml_node& style, bool storing);
};

// The style element of a parsed document, or an empty node.
pugi::xml_node FindStyleElement(const pugi::xml_document& doc);
// A colour element applied to colour by the partial rules above; false when
// it changed nothing.
bool ReadPartialColour(const pugi::xml_node& element, QColor& colour);
// A number in C notation (decimal, 0x hexadecimal, leading 0 octal); 0 for a
// text that is not a number.
long ParseCNumber(std::string_view text);
// 0xRRGGBB as a colour.
QColor ColourOfNumber(long rgb);
