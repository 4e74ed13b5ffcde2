#pragma once
// The handler class of each device type. Adding a device picks its handler
// here by the device type id; an id without a class is refused with a log
// line and no handler is made.

#include "devices/CDeviceHandler.h"

#include <memory>

class CDispatchBase;
class HandlerHost;

using HandlerCreator = std::unique_ptr<CDeviceHandler> (*)(const DeviceInfo& info, CDispatchBase* dispatcher,
                                                           HandlerHost* main);

// One supported device type: its id, the class that drives it (as named in
// the log) and the creator of that class.
struct HandlerClassRow {
    int typeId;
    const char* className;
    HandlerCreator create;
};

namespace HandlerFactory {

// Device type ids from FIRST_TYPE to LAST_TYPE can be supported; every other
// id is not.
constexpr int FIRST_TYPE = 99;
constexpr int LAST_TYPE = 126;

// The row of a type id, or null when the type is not supported.
const HandlerClassRow* Find(int typeId);
// Creates the handler of info.Type. Null for an unsupported type, after the
// line "Orvilla3::GUI_AddDevice: ERROR not supported Type=<id>" (logged at
// every log level).
std::unique_ptr<CDeviceHandler> Create(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main);

} // namespace HandlerFactory
