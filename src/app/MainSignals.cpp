// The main window's reaction to the program's own signal objects. The main
// window follows every value change of every device, also those that arrive
// on transport threads, so the dispatch path must stay cheap: a device value
// (id below the first signal id) is dismissed before anything else, without
// a lock and without touching a window. A signal's GUI work runs on the GUI
// thread; from any other thread it is posted there.

#include "app/MainSignals.h"

#include "app/MeterBridge.h"
#include "app/Orvilla3.h"
#include "foundation/GuiThread.h"

#include <QPointer>

namespace {

constexpr std::uint16_t kSelectDevice = 60000;
constexpr std::uint16_t kSelectGroup = 61000;
constexpr std::uint16_t kFirCommand = 61030;

} // namespace

namespace {

// Whether ActOnSignal acts on the value: the selections of the whole system
// and the FIR commands of a device. The handlers change many other internal
// values from their transport threads; those are not worth a trip to the GUI
// thread.
bool IsSignal(std::uint32_t devId, std::uint16_t id, std::uint16_t sid, bool hasValue)
{
    if (devId == 0)
        return sid == 0 && hasValue && (id == kSelectDevice || id == kSelectGroup);
    return id == kFirCommand;
}

} // namespace

MainSignals::MainSignals(Orvilla3& main)
    : CDispatchObject<int>(this), CDispatchObject<char>(this), CDispatchObject<float>(this), main_(main)
{
}

MainSignals::~MainSignals()
{
    // Values must not reach a half-destroyed subscriber from transport threads.
    StopDispatch();
}

void MainSignals::Follow(CDispatchBase& dispatcher)
{
    // Subscribed before the dispatcher is attached, so no value slips through in between.
    AddSubscription(static_cast<uint32_t>(-1), 65535, 65535);
    SetDispatcher(&dispatcher);
}

void MainSignals::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t)
{
    if (object.id < FirstSignalId)
        return;
    const std::uint16_t id = object.id;
    const std::uint16_t sid = object.sid;
    const bool hasValue = !object.data.empty();
    if (!IsSignal(devId, id, sid, hasValue))
        return;
    const int value = hasValue ? object.data[0] : 0;
    if (IsGuiThread()) {
        main_.ActOnSignal(devId, id, sid, hasValue, value);
        return;
    }
    // The object is the caller's and lives only during this call: the post
    // carries copies. The window may be gone when the post runs.
    QPointer<Orvilla3> self(&main_);
    PostToGui([self, devId, id, sid, hasValue, value] {
        if (self)
            self->ActOnSignal(devId, id, sid, hasValue, value);
    });
}

// Text and float values carry no signal the main window acts on.
void MainSignals::OnDispatch(uint32_t, ObjectT<char>&, uint32_t) {}
void MainSignals::OnDispatch(uint32_t, ObjectT<float>&, uint32_t) {}

void Orvilla3::ActOnSignal(std::uint32_t devId, std::uint16_t id, std::uint16_t sid, bool hasValue, int value)
{
    if (devId == 0) {
        if (sid != 0 || !hasValue)
            return;
        if (id == kSelectDevice) {
            System().GUI_SelectDevice(value, 1);
            // Selecting a device on a monitor screen ends the meter bridge.
            if (meterBridge && meterBridge->IsRunning())
                meterBridge->done(MeterBridgeSelectedCode);
        } else if (id == kSelectGroup) {
            // Not skipped: the group pane has not switched by itself.
            System().GUI_SelectGroup(value, false);
        }
        return;
    }
    if (id != kFirCommand)
        return;
    // Sub-ids 10+n, 30+n (first bank) and 110+n, 130+n (second bank), n = 0..7.
    const bool firstBank = sid < 100;
    const int code = firstBank ? sid : sid - 100;
    const int d = static_cast<int>(devId);
    if (code >= 10 && code < 18)
        LoadFirFilter(d, firstBank, code - 10);
    else if (code >= 30 && code < 38)
        BypassFir(d, firstBank, code - 30);
}
