#pragma once
// What the library code reads of a device type: its template's slot-counting
// objects and whether a slot list belongs to the type. The library editor and
// the library mixer both go through here, so a slot count or a type check
// never differs between the two windows.

#include "model/DeviceObjectMap.h"
#include "model/ObjectT.h"

#include <string>

// The int object (id, sid) of a device type's template; null when there are no
// templates, the type has none, the object is missing or holds no ints.
const ObjectT<int>* FindTemplateInts(const DeviceObjectMap* templates, int type, int id, int sid);

// How a slot list's device information (its head's `type` and `name`)
// compares with a device type: the id first, then the name, compared exactly
// (a name in another letter case is another device).
enum class DeviceTypeMatch { Same, OtherType, OtherName };
DeviceTypeMatch MatchDeviceType(int listType, const std::string& listName, int type, const std::string& typeName);
