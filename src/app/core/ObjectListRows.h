#pragma once
// The rows of the object-list editor as plain texts and marks, and the
// reading of an edited row back into a value for the dispatcher. Toolkit-free:
// the editor window only shows what these build and hands back what the user
// typed.

#include "model/ObjectList.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CDispatchBase;

// Columns of the editor's table, in their order.
enum ObjectListColumn {
    OLC_INDEX,
    OLC_OBJECT,
    OLC_NAME,
    OLC_TYPE,
    OLC_SIZE,
    OLC_FLAGS,
    OLC_VALUE,
    OLC_PRESET,
    OLC_SPEAKER,
    OLC_SYSTEM,
    OLC_SETTING,
    OLC_MERGING,
    OLC_LIBUPDATE,
    OLC_COUNT
};
// The first mark column; the marks follow in column order.
constexpr int OLC_FIRST_MARK = OLC_PRESET;
constexpr int OBJECT_MARK_COUNT = OLC_COUNT - OLC_FIRST_MARK;

struct ObjectListColumnSpec {
    const char* heading;
    int width; // relative width
    // Background of a marked cell (mark columns only).
    std::uint8_t r, g, b;
};
extern const std::array<ObjectListColumnSpec, OLC_COUNT> kObjectListColumns;

// Mark-byte bits the editor reads.
constexpr std::uint8_t OBJECT_MARK_NO_SETTING = 0x01;
constexpr std::uint8_t OBJECT_MARK_SPECIAL = 0x02;
constexpr std::uint8_t OBJECT_MARK_SPEAKER = 0x04;
constexpr std::uint8_t OBJECT_MARK_GROUP = 0x20;

// "I"/"O", "R", "W", "V", "P"/"S", "G" (or "-") and the channel number.
std::string ObjectFlagText(const ObjectO& object);
// "Obj(id,sid)".
std::string ObjectKeyText(const ObjectO& object);
// "INT", "FLOAT", "CHAR", or empty for other value types.
std::string ObjectTypeText(const ObjectO& object);
// Integers and floats each followed by ","; characters up to the first NUL.
std::string ObjectValueText(const ObjectO& object);

// The preset the device runs: the first element of the integer object (5, 10), else 0.
int CurrentPresetNumber(const ObjectList* list);

// The six marks in column order ("Preset" ... "LibUpdate Preset0"); a virtual
// object has none. mergeSpecial: the setting that merges the special system
// parameters too.
std::array<bool, OBJECT_MARK_COUNT> ObjectMarks(const ObjectO& object, int currentPreset, bool mergeSpecial);

struct ObjectRow {
    std::array<std::string, OLC_FIRST_MARK> texts;
    std::array<bool, OBJECT_MARK_COUNT> marks{};
};
// The row of the object at position row.
ObjectRow MakeObjectRow(const ObjectO& object, int row, int currentPreset, bool mergeSpecial);
// Every object of the list in its order; a missing list gives no rows.
std::vector<ObjectRow> MakeObjectRows(const ObjectList* list, bool mergeSpecial);

// The key of an "Obj(id,sid)" text: id in the low, sid in the high 16 bits.
// False when the text does not start with "Obj(" and a number, or a number
// does not fit 16 bits.
bool ParseObjectKey(const std::string& text, std::uint32_t& key);

// The parts between commas, empty parts left out, each a whole decimal
// number (blanks around it allowed). False, with out unspecified, when a part
// is not a number: a typo must not reach the device as 0.
bool ParseIntList(const std::string& text, std::vector<int>& out);
bool ParseFloatList(const std::string& text, std::vector<float>& out);

// A typed value ready to send.
struct ObjectEdit {
    enum Type { NONE, INT, FLOAT, CHAR };
    Type type = NONE;
    std::uint32_t key = 0;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<char> chars;
};
enum ObjectEditStatus {
    OBJECT_EDIT_SEND,    // edit holds a value to send
    OBJECT_EDIT_NONE,    // a row without a value type: nothing to send
    OBJECT_EDIT_REFUSED, // the object or value text does not parse: nothing sent
};
// Reads an edited row from its "Object", "Type" and "Value" texts.
ObjectEditStatus ParseObjectEdit(const std::string& objectText, const std::string& typeText,
                                 const std::string& valueText, ObjectEdit& edit);
// Sends the value through the dispatcher (integers and floats with flags 0,
// characters with the fill flag, so a fixed-size text is padded or cut);
// the dispatcher's result.
int SendObjectEdit(CDispatchBase& dispatcher, std::uint32_t devId, const ObjectEdit& edit);
