#include "library/LibraryTemplates.h"

#include "model/ObjectKey.h"

#include <cstdint>

const ObjectT<int>* FindTemplateInts(const DeviceObjectMap* templates, int type, int id, int sid)
{
    if (!templates)
        return nullptr;
    const ObjectList* templ = templates->Find(static_cast<uint32_t>(type));
    if (!templ)
        return nullptr;
    return templ->FindT<int>(ObjectKey::Make(static_cast<uint16_t>(id), static_cast<uint16_t>(sid)));
}

DeviceTypeMatch MatchDeviceType(int listType, const std::string& listName, int type, const std::string& typeName)
{
    if (listType != type)
        return DeviceTypeMatch::OtherType;
    if (listName != typeName)
        return DeviceTypeMatch::OtherName;
    return DeviceTypeMatch::Same;
}
