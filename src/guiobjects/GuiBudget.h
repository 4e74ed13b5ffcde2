#pragma once
// What a GUI description may make, paid from a budget in proportion to the
// size of its text, before anything is made.
//
// A screen is built once as a template and again for every device of its type
// that is shown, and each of its objects builds widgets, tables and pictures
// from its parameters when it is bound to a device. A few bytes of text can
// ask for a great deal there (a table declared with thousands of rows and
// columns, thousands of nested controls), so every control is charged for
// what it asks before it is created: the control itself and its depth, the
// cells of its table, its texts and list items, and the pictures it names.
// A document whose controls ask for more than its budget is refused whole,
// with a message naming the file, the line and what was too large.
//
// The units are bytes of memory a bound screen takes, as estimates on the
// generous side; the installed screens spend a small part of their budget.

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

// One control: its widget, its record and its subscriptions.
constexpr std::size_t kGuiControlUnits = 4096;
// Each level a control stands below the screen (layouts, events and
// painting walk the whole chain).
constexpr std::size_t kGuiNestingUnits = 256;
// One cell of a table control (rows x columns), held by every bound copy.
constexpr std::size_t kGuiCellUnits = 16;
// Each byte of a name or parameter text: kept in the record of every copy
// and widened for the screen.
constexpr std::size_t kGuiTextByteUnits = 4;
// Each parameter entry and each item a list parameter makes (a drop list's
// entries, a button's states).
constexpr std::size_t kGuiTextEntryUnits = 64;
constexpr std::size_t kGuiListItemUnits = 256;
// Each picture a control names (its looks and scaled copies).
constexpr std::size_t kGuiImageUnits = 16384;
// Each pixel of a control that computes a map and a picture of its own size
// (the beam-steering view), by the size its position elements declare.
constexpr std::size_t kGuiPixelUnits = 8;
// A document may spend kGuiBudgetBase plus kGuiUnitsPerByte for each byte of
// its text, never more than kGuiBudgetCap: about 250 bytes of screen for a
// byte of description, where the installed screens take well under 100.
constexpr std::size_t kGuiBudgetBase = std::size_t{8} << 20;
constexpr std::size_t kGuiUnitsPerByte = 256;
constexpr std::size_t kGuiBudgetCap = std::size_t{256} << 20;

class GuiBudget {
public:
    // The budget of a document of that text; `source` names it in messages.
    GuiBudget(std::string source, std::string_view text);

    // What the control element asks for (typeId: its keyword's type id; depth:
    // 0 for a control of the body), charged before it is made. False, with
    // the reason kept, when the budget cannot pay for it; once refused, every
    // later charge is refused too.
    bool Charge(const pugi::xml_node& control, int typeId, int depth);

    bool Refused() const { return !error_.empty(); }
    // "<source>, line <n>: <what was too large>".
    const std::string& Error() const { return error_; }
    std::size_t UnitsLeft() const { return left_; }
    std::size_t UnitsSpent() const { return total_ - left_; }
    std::size_t Units() const { return total_; }
    int Controls() const { return controls_; }

private:
    std::size_t Line(const pugi::xml_node& at) const;

    std::string source_;
    std::string_view text_;
    std::size_t total_ = 0;
    std::size_t left_ = 0;
    int controls_ = 0;
    std::string error_;
};
