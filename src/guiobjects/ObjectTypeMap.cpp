#include "guiobjects/ObjectTypeMap.h"

void ObjectTypeMap::Add(std::string keyword, int typeId)
{
    index_.emplace(keyword, typeId); // the first of equal keywords wins, as in a lookup by order
    entries_.emplace_back(std::move(keyword), typeId);
}

int ObjectTypeMap::Find(const std::string& keyword) const
{
    auto it = index_.find(keyword);
    return it == index_.end() ? OT_NONE : it->second;
}

void InitObjectTypeMap(ObjectTypeMap& map)
{
    static const std::pair<const char*, int> kTable[] = {
        {"GROUP", OT_GROUP},
        {"GROUPSCROLLER", OT_GROUPSCROLLER},
        {"SPLIT", OT_SPLIT},
        {"SLIDER2", OT_SLIDER2},
        {"SLIDER", OT_SLIDER2},
        {"METER", OT_METER},
        {"STATICMETER", OT_STATICMETER},
        {"ANALOGMETER", OT_ANALOGMETER},
        {"TIMEDIAGRAM", OT_TIMEDIAGRAM},
        {"BUTTON", OT_BUTTON},
        {"TRANSBUTTON", OT_TRANSBUTTON},
        {"DEVICEMETER", OT_DEVICEMETER},
        {"BUTTONOPTION", OT_BUTTONOPTION},
        {"TEXT", OT_TEXT},
        {"STATIC", OT_STATIC},
        {"LABEL", OT_LABEL},
        {"DROPLIST", OT_DROPLIST},
        {"EDIT", OT_EDIT},
        {"EDITTEXT", OT_EDITTEXT},
        {"BARGRAPH", OT_BARGRAPH},
        {"BARLED", OT_BARGRAPH},
        {"ARRAYCTRL", OT_ARRAYCTRL},
        {"PRESET", OT_PRESET},
        {"IIRDIAGRAM", OT_IIRDIAGRAM},
        {"FIRDIAGRAM", OT_FIRDIAGRAM},
        {"XOVDIAGRAM", OT_XOVDIAGRAM},
        {"LIMEXPDIAGRAM", OT_LIMEXPDIAGRAM},
        {"TAB", OT_TAB},
        {"NSTATEBUTTON", OT_NSTATEBUTTON},
        {"MUX2TO2", OT_MUX2TO2},
        {"IMAGE", OT_IMAGE},
        {"DELAY", OT_DELAY},
        {"DELAY2", OT_DELAY2},
        {"FIRViewer", OT_FIRVIEWER},
        {"BEAMV2", OT_BEAMV2},
        {"UIPMETER", OT_UIPMETER},
        {"EDITHEX", OT_EDITHEX},
        {"VALUETABLE", OT_VALUETABLE},
        {"MONOBITMAP", OT_MONOBITMAP},
    };
    for (const auto& [keyword, id] : kTable)
        map.Add(keyword, id);
}

const ObjectTypeMap& GetObjectTypeMap()
{
    // A function-local static is built by exactly one thread; the others wait for it.
    static const ObjectTypeMap map = [] {
        ObjectTypeMap m;
        InitObjectTypeMap(m);
        return m;
    }();
    return map;
}

int GetObjectTypeId(const std::string& keyword)
{
    return GetObjectTypeMap().Find(keyword);
}

std::string GetObjectTypeKeyword(int typeId)
{
    switch (typeId) {
    case OT_SLIDER:
        return "SLIDER";
    case OT_BEAMV2_OLD:
        return "BEAMV2";
    default:
        break;
    }
    // Every other class writes the first keyword of its id in the table.
    const ObjectTypeMap& map = GetObjectTypeMap();
    for (int i = 0; i < map.GetCount(); ++i)
        if (map[i] == typeId)
            return map.GetKey(i);
    return {};
}
