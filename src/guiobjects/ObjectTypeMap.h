#pragma once
// The control type keywords of GUI descriptions: the `type` attribute of a
// control names its object class. Keywords compare exactly (case-sensitive).

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Type ids of the object classes. Ids 0, 20, 21, 31-33 and any id outside
// 1..44 name no class.
enum ObjectTypeId : int {
    OT_NONE = 0,
    OT_GROUP = 1,
    OT_GROUPSCROLLER = 2,
    OT_SPLIT = 3,
    OT_SLIDER = 4,
    OT_SLIDER2 = 5,
    OT_ANALOGMETER = 6,
    OT_METER = 7,
    OT_STATICMETER = 8,
    OT_TIMEDIAGRAM = 9,
    OT_BUTTON = 10,
    OT_TRANSBUTTON = 11,
    OT_BUTTONOPTION = 12,
    OT_TEXT = 13,
    OT_STATIC = 14,
    OT_LABEL = 15,
    OT_DROPLIST = 16,
    OT_EDIT = 17,
    OT_EDITTEXT = 18,
    OT_BARGRAPH = 19,
    OT_IIRDIAGRAM = 22,
    OT_FIRDIAGRAM = 23,
    OT_XOVDIAGRAM = 24,
    OT_LIMEXPDIAGRAM = 25,
    OT_TAB = 26,
    OT_NSTATEBUTTON = 27,
    OT_MUX2TO2 = 28,
    OT_IMAGE = 29,
    OT_DEVICEMETER = 30,
    OT_DELAY = 34,
    OT_DELAY2 = 35,
    OT_ARRAYCTRL = 36,
    OT_PRESET = 37,
    OT_FIRVIEWER = 38,
    OT_BEAMV2_OLD = 39,
    OT_BEAMV2 = 40,
    OT_UIPMETER = 41,
    OT_EDITHEX = 42,
    OT_VALUETABLE = 43,
    OT_MONOBITMAP = 44,
};

// Keyword -> type id in the order of building; two ids have two keywords.
class ObjectTypeMap {
public:
    void Add(std::string keyword, int typeId);
    // The type id of the keyword, 0 (no class) when it is none.
    int Find(const std::string& keyword) const;
    int GetCount() const { return static_cast<int>(entries_.size()); }
    const std::string& GetKey(int i) const { return entries_[static_cast<size_t>(i)].first; }
    int operator[](int i) const { return entries_[static_cast<size_t>(i)].second; }

private:
    std::vector<std::pair<std::string, int>> entries_;
    std::unordered_map<std::string, int> index_;
};

// The one table of the process, built on first use; safe to ask from several
// threads at once, and the same table for the life of the program.
const ObjectTypeMap& GetObjectTypeMap();
void InitObjectTypeMap(ObjectTypeMap& map);

// The type id of a description's `type` attribute (0 for an unknown keyword).
int GetObjectTypeId(const std::string& keyword);
// The keyword an object of that class writes back: "SLIDER" for the old
// slider (4), which reads back as the new one; "BARGRAPH" also for a bar
// graph read as "BARLED". Empty for ids without a class.
std::string GetObjectTypeKeyword(int typeId);
