#include "app/MainRenamer.h"
#include "app/MainSystemOps.h"
#include "app/Orvilla3.h"

#include "foundation/Log.h"
#include "library/AutoRenameC.h"
#include "library/ui/AutoRenameDlg.h"
#include "library/ui/MergerC.h"

MainRenamer::MainRenamer(Orvilla3& main_) : main(main_)
{
    // Every device added from now on is named by the renamer, which reads the
    // user's default device name at each use.
    autoRenamer = std::make_unique<AutoRenameC>(main.System(), main.Settings().defaultDeviceName);
    autoRenamer->SetDialog([this](AutoRenameC::Settings& s) {
        return AutoRenameDlg::Run(&main, s, [this](QDialog& d) { return main.ExecDialog(d); });
    });
}

MainRenamer::~MainRenamer() = default;

bool MainRenamer::CheckDeviceName(const std::string& name, int devId)
{
    return autoRenamer ? autoRenamer->IsNameUnique(name, devId)
                       : !name.empty() && !main.System().IsNameUsedByDevice(name, devId);
}

bool MainRenamer::MakeUniqueName(std::string& name) const
{
    return autoRenamer ? autoRenamer->MakeUniqueName(name) : main.System().DeviceSystem::MakeUniqueName(name);
}

void MainRenamer::RunAutoRenamer()
{
    if (autoRenamer)
        autoRenamer->Execute();
}

void MainRenamer::InitMergeWindow()
{
    if (!merger) {
        merger = new MergerC(main.System(), &main);
        // The merge takes the real devices first, then the virtual ones.
        merger->WhenMerge = [this](const std::vector<DeviceInfo>& real, const std::vector<DeviceInfo>& virtuals) {
            main.SystemOps().MergeDevices(real, virtuals);
        };
        merger->WhenOpenChanged = [this](bool open) { mergerOpen = open; };
    }
    merger->setWindowTitle("Merger Dialog");
    merger->setMinimumSize(MergerC::LAYOUT_WIDTH, MergerC::LAYOUT_HEIGHT);
    merger->resize(MergerC::LAYOUT_WIDTH, MergerC::LAYOUT_HEIGHT);
}

void MainRenamer::MergerOpen(int which)
{
    LogAt(LOG_DEBUG, "Orvilla3::MergerOpen " + std::to_string(which));
    // A merge started from the dialog held the mouse until now.
    main.SystemOps().TakeMouseAgain();
    if (!merger)
        InitMergeWindow();
    merger->Open(which);
}

void MainRenamer::MergerCloseIfOpen()
{
    if (merger)
        merger->CloseIfOpen();
    mergerOpen = false;
}
