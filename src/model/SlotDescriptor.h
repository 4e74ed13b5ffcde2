#pragma once
// The descriptor a library entry carries in its list's `comment`: the slot
// number, the path of the file the slot was last imported from and the slot's
// comment, joined by commas ("3,/home/u/presets/live.cprs,front of house").
//
// Only the first two commas separate fields, and empty fields keep their
// place: an empty path leaves the comment where it is, and commas inside the
// comment survive. Descriptors written by earlier versions have the same
// three-field form, so they read the same way.

#include <optional>
#include <string>
#include <string_view>

struct SlotDescriptor {
    // The slot number: the first field as a decimal integer (leading blanks
    // and a sign accepted). Nothing when the field is not a number or is out
    // of the int range.
    std::optional<int> slot;
    std::string path;
    std::string comment;
    // How many fields the text holds: 1 to 3 (an empty text has one, empty).
    int fields = 1;

    static SlotDescriptor Read(std::string_view text);
    static std::string Write(int slot, std::string_view path, std::string_view comment);

    // The slot number when it is a slot at all (0 or above), else -1.
    int SlotOrNone() const { return slot && *slot >= 0 ? *slot : -1; }
};
