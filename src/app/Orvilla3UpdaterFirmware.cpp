// What the updater's firmware run takes from the main window: its worker
// pool, the access level, the installation's firmware folder, the progress
// window, the configuration loader on the transport, and the one-device
// update that the main window's own firmware command runs.

#include "app/Orvilla3.h"

#include "library/FwUpdateBase.h"
#include "library/ui/UpdaterC.h"
#include "model/LibraryFolder.h"

UpdaterFirmwareServices Orvilla3::FirmwareRunServices()
{
    UpdaterFirmwareServices s;
    s.worker = &worker;
    s.isDebugMode = [] { return IsDebugMode(); };
    s.isManufacturerMode = [] { return IsManufacturerMode(); };
    s.firmwareFolder = [this] { return programFolder / FirmwareFolderName; };
    s.loadConfig = [this](const std::string& path, FwUpdateJob& job, FwUpdatePrompts* p) {
        FwUpdateBase loader(transportPool);
        loader.Prompts = p;
        return loader.LoadFirmwareConfig(job, path);
    };
    s.isClosing = [] { return g_AppClosing.load(); };
    s.showProgress = [this](const std::string& text) { PostToWindow([this, text] { ShowProgressPercent(text); }); };
    s.closeProgress = [this] { PostToWindow([this] { CloseProgress(); }); };
    s.updateDevice = [this](const std::string& address, const FwUpdateJob& job, int checks,
                            std::function<void(int, int)> progress, std::function<bool(int, int)> confirm) {
        return UpdateFirmwareSingleThread(address, job, checks, std::move(progress), std::move(confirm));
    };
    s.askYesNo = [this](const std::string& text) { return prompts.AskYesNo(text); };
    s.loaderMessage = [this](const std::string& text) { FwPrompts().ShowMessage(text); };
    return s;
}
