#pragma once
// What the line-array handlers need of the main window beyond HandlerHost:
// finding the units of a chain by address and by id, and the tile's mark of a
// chain. The application implements it over its device table; tests implement
// it with a small table.
//
// Every call comes on the GUI thread: the handlers look devices up only there
// and keep what they found for the writes made on transport threads.

#include <string>

class CDeviceHandler;

class LineArrayHost {
public:
    virtual ~LineArrayHost() = default;

    // The real device whose connection text is exactly `text`, or null.
    virtual CDeviceHandler* FindDeviceByAddress(const std::string& text) = 0;
    // The handler of a device id, or null.
    virtual CDeviceHandler* FindDevice(int devId) = 0;
    // The tile's mark for a chain whose linked units are not all connected.
    virtual void SetLinkMark(int /*devId*/, bool /*on*/) {}
};
