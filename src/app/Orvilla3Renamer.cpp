// The main window's automatic renamer and merger dialog: the names of new
// devices, the name checks, Tools > "Auto Renamer" and "Merger", and the
// merger opened from the device view.

#include "app/Orvilla3.h"

#include "foundation/Log.h"
#include "library/AutoRenameC.h"
#include "library/ui/MergerC.h"

bool Orvilla3::CheckDeviceName(const std::string& name, int devId)
{
    return autoRenamer ? autoRenamer->IsNameUnique(name, devId)
                       : !name.empty() && !System().IsNameUsedByDevice(name, devId);
}

bool Orvilla3::MakeUniqueName(std::string& name) const
{
    return autoRenamer ? autoRenamer->MakeUniqueName(name) : System().DeviceSystem::MakeUniqueName(name);
}

void Orvilla3::RunAutoRenamer()
{
    if (autoRenamer)
        autoRenamer->Execute();
}

void Orvilla3::InitMergeWindow()
{
    if (!merger) {
        merger = new MergerC(System(), this);
        // The merge takes the real devices first, then the virtual ones.
        merger->WhenMerge = [this](const std::vector<DeviceInfo>& real, const std::vector<DeviceInfo>& virtuals) {
            systemOps->MergeDevices(real, virtuals);
        };
        merger->WhenOpenChanged = [this](bool open) { mergerOpen = open; };
    }
    merger->setWindowTitle("Merger Dialog");
    merger->setMinimumSize(MergerC::LAYOUT_WIDTH, MergerC::LAYOUT_HEIGHT);
    merger->resize(MergerC::LAYOUT_WIDTH, MergerC::LAYOUT_HEIGHT);
}

void Orvilla3::MergerOpen(int which)
{
    LogAt(LOG_DEBUG, "Orvilla3::MergerOpen " + std::to_string(which));
    // A merge started from the dialog held the mouse until now.
    systemOps->TakeMouseAgain();
    if (!merger)
        InitMergeWindow();
    merger->Open(which);
}

void Orvilla3::MergerCloseIfOpen()
{
    if (merger)
        merger->CloseIfOpen();
    mergerOpen = false;
}
