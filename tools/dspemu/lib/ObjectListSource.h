#pragma once
// Fills an emulated device from the installed object-list files, the same
// files the program loads, so emulator and program agree on what a device
// holds.

#include "dspemu/ObjectStore.h"

#include <string>
#include <vector>

class DeviceObjectMap;
class ObjectList;

namespace dspemu {

// The objects of one list that live in a device: the program's internal
// objects (classes from 60000 up) and virtual objects stay out.
std::vector<ObjectDef> ObjectDefsFromList(const ObjectList& list);

// Reads a plain (not enciphered) multi-list object-list file into map. false
// with `error` set when the file cannot be read or parsed.
bool ReadObjectListFile(const std::string& path, DeviceObjectMap& map, std::string& error);

// Reads a plain (not enciphered) multi-list object-list file and returns the
// device objects of the list for `deviceType` (-1: the first list). false
// with `error` set when the file cannot be read or parsed or holds no such list.
bool LoadObjectListFile(const std::string& path, int deviceType, std::vector<ObjectDef>& defs, std::string& name,
                        std::string& error);

} // namespace dspemu
