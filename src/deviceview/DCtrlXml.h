#pragma once
// The children every device-view object writes into its XML element, and the
// rules by which they are read back. Objects keep their own children (a text
// label's text, a rack's unit count) and hand them in through the own-tag
// reader.

#include "deviceview/ViewScale.h"

#include <climits>
#include <functional>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

// What the common children carry of an object.
struct DCtrlCommon {
    int devId = -1; // -1: the object shows no device
    LogicalRect rect;
    bool follower = false;
    bool locked = false;
};

// The sheet that positions and sizes read from a file are held to, in metres:
// a position lies in 0 .. the sheet, a size in 0.01 m .. the sheet.
struct SheetLimits {
    double width = 10.0;
    double height = 10.0;
};

namespace DCtrlXml {

// "devid" with a text that has no digits.
constexpr int INT_NULL = INT_MIN;
// The smallest width or height an object takes from a file.
constexpr double MIN_SIZE = 0.01;

// The leading decimal integer of the text; INT_NULL without digits or when it
// does not fit an int.
int ScanInt(std::string_view text);

// <name>text</name>, the text escaped.
std::string TextElement(const char* name, std::string_view text);

// A number as the files carry it: up to 17 significant digits, no trailing
// zeros (0.5, and 1.2000000476837158 for the float nearest to 1.2).
std::string Number(double v);

// The common children, one per line in this order: TypeName, devid,
// ScreenSizeV (cx, cy), PosV (x, y), Follower, Locked.
std::string Body(const std::string& typeKeyword, const DCtrlCommon& c);

// The element named typeKeyword around content: each line of the content on
// a line of its own, indented by one tab, CR LF line ends.
std::string Element(const std::string& typeKeyword, const std::string& content);

// Reads an object's own child; 0 or more when it used the child, negative when
// it skipped it.
using OwnTagReader = std::function<int(const pugi::xml_node& child)>;

// Reads the element's children into c and returns how many it used (0 for an
// element without children):
// - devid: the text's leading decimal integer; a text without digits (or one
//   beyond int) gives INT_NULL; no text keeps the id;
// - ScreenSizeV cx, cy / PosV x, y: a missing attribute keeps the current
//   value; an unreadable one reads as 0; a comma is taken as the decimal
//   separator. Non-finite or overflowing numbers are refused (the value is
//   kept). Sizes are held to MIN_SIZE .. the sheet, positions to 0 .. the
//   sheet; a move keeps width and height;
// - Follower, Locked: true exactly for the text "TRUE" or "true"; no text
//   keeps the flag;
// - xp: used, nothing read;
// - any other element goes to ownTag (none: skipped).
int Load(const pugi::xml_node& element, DCtrlCommon& c, const SheetLimits& sheet, const OwnTagReader& ownTag);

} // namespace DCtrlXml
