// The updater window of the main window and the question that opens it
// after a scan.

#include "app/Orvilla3.h"

#include "devices/CDeviceHandler.h"
#include "foundation/Log.h"
#include "library/ui/UpdaterC.h"

namespace {
// The status line's colour for texts about windows and runs not offered.
constexpr std::uint32_t kNoticeColour = 0x0080FF;
} // namespace

UpdaterC& Orvilla3::GetUpdater()
{
    if (!updater) {
        UpdaterContext c;
        c.system = &System();
        c.libraries = &libraryInfo;
        c.nameIsFree = [this](const std::string& name) { return CheckDeviceName(name, 0); };
        c.information = [this](const std::string& text) { prompts.Information(text); };
        c.status = [this](const std::string& text) { SetStatus(text, 5000, kNoticeColour); };
        updater = std::make_unique<UpdaterC>(std::move(c), this);
        updater->SetFirmwareServices(FirmwareRunServices());
        WireUpdaterLibraryRun(*updater);
    }
    return *updater;
}

void Orvilla3::RunUpdater()
{
    GetUpdater().Execute();
}

// The devices the updater lists: planned devices hold no library or firmware
// of a device, so asking about them would point at an updater with nothing red.
std::vector<DeviceInfo> Orvilla3::UpdaterDeviceInfos() const
{
    std::vector<DeviceInfo> infos;
    for (int id : System().GetDeviceIds())
        if (const CDeviceHandler* h = System().FindDevice(id); h && h->IsRealDevice())
            infos.push_back(h->GetInfo());
    return infos;
}

bool Orvilla3::NeedsUpdate()
{
    return scandialog::NeedsUpdate(UpdaterDeviceInfos(), libraryInfo);
}

void Orvilla3::AskUpdate()
{
    const std::vector<DeviceInfo> infos = UpdaterDeviceInfos();
    ScanDialogServices services;
    services.message = [this](const QString& title, const QString& text, bool) {
        return prompts.AskChoice(title.toStdString(), text.toStdString(), "Update", "Cancel");
    };
    ::AskUpdate(services, this, settings.informUpdateRequired, infos, libraryInfo, GetUpdater());
}

void Orvilla3::ScanCreationEnded()
{
    if (!settings.informUpdateRequired && !settings.informDevicesSameName)
        return;
    // After the progress window's "done", not inside the scan's own step.
    PostToWindow([this] { AskUpdate(); });
}
