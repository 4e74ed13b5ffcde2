#pragma once
// What every screen test against an emulated device does, whatever the
// device's family: a screen copied from a GUI description as the program
// opens one, waits that run the handler's publish tick, and what the device
// received, read from its record.

#include "TestWait.h"
#include "devices/CDeviceHandler.h"
#include "dspemu/EmuDevice.h"
#include "foundation/ASPPacket.h"
#include "guiobjects/CFactory.h"
#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"
#include "model/CDispatchBase.h"

#include <functional>
#include <string>
#include <vector>

// Reads a document's screens as templates with every control object known;
// false when the document is refused.
inline bool ReadScreens(DeviceControlMap& map, ObjectCreatorRegistry& creators, CDispatchBase& dispatcher,
                        const std::string& document)
{
    RegisterControlObjects(creators);
    map.dispatcher = &dispatcher;
    map.SetCreators(&creators);
    return map.ParseXML(document, GUI_PARSE_TEMPLATE, 0, "") == 0;
}

// A copy of the first template, sized w x h and bound to one device, as the
// program opens a device's screen.
inline void CopyFirstScreen(DeviceControlMap& map, CFactory& screen, int w, int h, int devId)
{
    screen.resize(w, h);
    screen.CopyFrom(*map.GetScreen(0));
    screen.RetargetDevice(devId);
}

// Waits until pred holds, running the handler's publish tick before each
// look: received values reach the screens with that tick.
inline bool TickedUntil(CDeviceHandler& handler, const std::function<bool()>& pred)
{
    return WaitUntil([&] {
        handler.PopulateLiveData();
        return pred();
    });
}

// The entries of one command to one object in the device's record, in order.
inline std::vector<dspemu::RecordedEntry> RecordedEntries(dspemu::EmuDevice& device, int command, int cls, int obj)
{
    std::vector<dspemu::RecordedEntry> out;
    for (const auto& e : device.Record().Snapshot())
        if (e.Command() == command && e.cls == cls && e.obj == obj)
            out.push_back(e);
    return out;
}

// How many writes the device received: all of them, or those to one object.
inline int WriteCount(dspemu::EmuDevice& device, int cls = -1, int obj = -1)
{
    int n = 0;
    for (const auto& e : device.Record().Snapshot())
        n += e.Command() == ASP_CMD_WRITE && (cls < 0 || (e.cls == cls && e.obj == obj));
    return n;
}
