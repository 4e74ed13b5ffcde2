#pragma once
// The rows of the device view's property pane as far as they need no screen:
// which kinds a selection shows (from the objects' entries and their flags),
// each kind's label, editor and range, the sheet's rows and the settings the
// sheet takes, and the rule that decides whether a number typed into a field
// is taken. A field never hands on an empty entry or a number outside its
// range: the sheet and the objects only ever see values they can draw.

#include "deviceview/PropertyEntry.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PropertyRows {

enum Kind : int {
    TYPE = 1,
    TYPE_NAME = 2,
    LEFT = 3,
    TOP = 4,
    NAME = 6,
    WIDTH = 9,
    HEIGHT = 10,
    LOCK = 12,
    SHOW_NAME = 13,
    FILENAME = 15,
    FRAME_SIZE = 16,
    FRAME_COLOR = 17,
    MERGE_DEVICE = 18,
    EDIT = 19,
    TEXT_SIZE = 20,
    TEXT_COLOR = 21,
    BACK_COLOR = 22,
    TRANSPARENT = 23,
    ALIGN_H = 24,
    ALIGN_V = 25,
    CLEAR_GROUP = 26,
    ADD_GROUP_CH = 27,
    BIQUADS = 28,
    SHEET_WIDTH = 29,
    SHEET_HEIGHT = 30,
    SHOW_GRID = 31,
    GRID_X = 32,
    GRID_Y = 33,
    SHEET_BACK_COLOR = 35,
    GRID_COLOR = 36,
    SIGNALING = 37,
};

// The editor a row's value sits in.
enum class Editor {
    None,       // read-only text
    Text,       // a line of text, taken when its edit ends
    DoubleSpin, // a number field with arrows
    IntSpin,    // the same for whole numbers
    LockOption, // the window's own lock check box
    Option,     // a check box of the row's own
    GridOption, // the window's own show-grid check box
    TransparentOption,
    Color,
    DropList,
    File,
    Button,
    Switch, // "Off" / "On"
};

// Far beyond any sheet: what a field "without upper bound" takes at most.
inline constexpr double Unbounded = 1e9;

struct Range {
    double min = 0;
    double max = 0;
    double step = 0;
};

struct Row {
    int kind = 0;
    const char* label = "";
    Editor editor = Editor::None;
    Range range; // number fields only
    // The value a number field shows has this many decimals at most.
    int decimals = 0;
};

// The row of a kind; null for a kind that shows no row (7, 8, unknown ones).
const Row* Find(int kind);

// The sheet's rows, in the order the pane lists them.
inline constexpr int SheetKinds[] = {SHEET_WIDTH,      SHEET_HEIGHT, SHOW_GRID, GRID_COLOR,
                                     SHEET_BACK_COLOR, GRID_X,       GRID_Y};

// Merges one selected object's entries into the kinds to show. The first
// object (kinds still empty) gives every entry flagged ALONE or, with
// several, SEVERAL, in its own order and with its flags; each further object
// removes the kinds it has no entry for at all. Its own flags are not tested:
// a row of several objects is what the first one offers for several.
void CollectKinds(std::vector<PropertyEntry>& kinds, const std::vector<PropertyEntry>& entries, bool several);

// How a field's text stands while it is typed.
enum class Entry {
    Acceptable,   // a number in range
    Intermediate, // may still become one: empty, a lone sign or point, out of range
    Invalid,      // never a number
};

// Plain decimals only ("12", "-0.5", "3."), no exponent, no group
// separators; integral refuses a fraction. Empty text is no number.
std::optional<double> ParseNumber(std::string_view text, bool integral);
Entry CheckEntry(const Row& row, std::string_view text);
// The number the field takes from the text; none for empty text, text that
// is no number, or a number outside the row's range (the field then keeps
// the value in force).
std::optional<double> AcceptNumber(const Row& row, std::string_view text);
bool InRange(const Row& row, double value);
// A number as a field shows it: at most decimals places, no trailing zeros,
// so a float's noise (1.2000000476837158) shows as 1.2.
std::string FormatNumber(double value, int decimals);

// The drop lists' choices, in their order: the value stored, the text shown.
struct Choice {
    int value;
    const char* text;
};
inline constexpr Choice AlignHChoices[] = {{1, "Left"}, {2, "Center"}, {3, "Right"}};
inline constexpr Choice AlignVChoices[] = {{1, "Top"}, {2, "Center"}, {3, "Bottom"}};
// The switch of an "Add Group CH" row; a state of 0 selects neither.
inline constexpr Choice SwitchChoices[] = {{1, "Off"}, {2, "On"}};

// The sheet operations of the pane's sheet callback.
enum SheetOp : int {
    SET_SHEET_WIDTH = 1,
    GET_SHEET_WIDTH = 2,
    SET_SHEET_HEIGHT = 3,
    GET_SHEET_HEIGHT = 4,
    SET_SHOW_GRID = 5,
    GET_SHOW_GRID = 6,
    SET_GRID_COLOR = 7,
    GET_GRID_COLOR = 8,
    SET_BACK_COLOR = 9,
    GET_BACK_COLOR = 10,
    SET_GRID_X = 11,
    GET_GRID_X = 12,
    SET_GRID_Y = 13,
    GET_GRID_Y = 14,
    MERGE = 17,
    EDIT_DEVICE = 18,
};

// Whether the sheet takes the value of a setting operation: sheet sizes and
// grid steps only within their rows' ranges (a zero or negative step would
// leave the grid without lines and a zero sheet without a canvas). True for
// every other operation.
bool AcceptSheetValue(int op, double value);

// The "Add Group CH" rows: the channels the selection shares (in order),
// each with its state; a template of more than one channel shows only the
// first (the whole device joins).
std::vector<std::pair<int, int>> GroupChannelRows(const std::vector<int>& channels, const std::vector<int>& states,
                                                  int templateChannels);
// The row label of a group channel: "Add Group CH" and the channel.
std::string GroupChannelLabel(int channel);

} // namespace PropertyRows
