// The device view of a program without view editor, the installed screens,
// the empty test of the closing question and the window's part of a checked
// load. The system files themselves are the system operations' (MainSystemOps).

#include "app/MainScreenMap.h"
#include "app/Orvilla3.h"
#include "app/SystemOpsServices.h"
#include "app/core/ManufacturerIdentity.h"
#include "devices/CDeviceHandler.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "system/SystemViewItems.h"

#include <atomic>
#include <memory>

namespace {

// The system clearing's side of the program's own view items.
class SystemViewClearing : public DeviceViewEditorOps {
public:
    explicit SystemViewClearing(SystemViewItems& items) : items_(items) {}
    void ClearAll(bool clearGroupParams) override { items_.ClearAll(clearGroupParams, removeDevices_); }
    void RemoveVirtualDeviceObjects() override { items_.RemoveVirtualDeviceObjects(removeDevices_); }
    std::set<int> GetShownDeviceIds() const override { return items_.GetShownDeviceIds(); }
    void BindRemoveDevices(RemoveDevices remove) override { removeDevices_ = std::move(remove); }

private:
    SystemViewItems& items_;
    RemoveDevices removeDevices_;
};

} // namespace

void Orvilla3::UseSystemViewItems()
{
    if (systemViewItems)
        return;
    systemViewItems = std::make_unique<SystemViewItems>(System());
    systemViewClearing = std::make_unique<SystemViewClearing>(*systemViewItems);
    System().SetViewItems(systemViewItems.get());
    systemOps->SetDeviceViewEditor(systemViewClearing.get());
}

void Orvilla3::UseInstalledScreens()
{
    System().SetScreenMap(screenMap.get());
}

bool Orvilla3::IsSystemEmpty() const
{
    // Every device in the list was put there by the user (a scan's "Add",
    // an import, "Add Device"): a system found and added but never placed in
    // the device view is still the user's work, and closing without the
    // question would lose it.
    for (int id : System().GetDeviceIds())
        if (System().FindDevice(id))
            return false;
    return true;
}

void Orvilla3::ClearSystemForLoad(bool clearGroupParams)
{
    // The editor takes its items out first, as the clear command does.
    systemOps->ClearViewForLoad(clearGroupParams);
    System().DeviceSystem::ClearSystemForLoad(clearGroupParams);
}

void Orvilla3::SendLoadedSystemToNetwork()
{
    IgnoreMouseScope ignore(*this);
    systemOps->SendConfigToNetwork();
}
