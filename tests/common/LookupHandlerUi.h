#pragma once
// The handlers' dialogs as far as a merge needs them: the device lookup in
// a system; every question is declined and nothing is shown.

#include "devices/HandlerUi.h"
#include "foundation/ProgressReporter.h"
#include "system/DeviceSystem.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LookupHandlerUi : public HandlerUi {
public:
    explicit LookupHandlerUi(DeviceSystem* s = nullptr) : sys(s) {}
    DeviceSystem* sys = nullptr;
    bool IsDebugMode() const override { return false; }
    bool IsManufacturerMode() const override { return false; }
    bool IsSuperUserDevice(int) const override { return false; }
    bool UserCanEditPresetLibrary() const override { return false; }
    bool UserCanEditSpeakerLibrary() const override { return false; }
    CDeviceHandler* FindDevice(int devId) override { return sys ? sys->FindDevice(devId) : nullptr; }
    std::string GetFileKey() const override { return {}; }
    std::filesystem::path GetProgramFolder() const override { return VELTANO_DATA_DIR; }
    std::optional<std::filesystem::path> ChooseFile(const FileDialogSpec&) override { return std::nullopt; }
    void ShowMessage(const std::string&, const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void OpenDeviceTypeDialog(int) override {}
    const DeviceObjectMap* FindDefaultPresetLibrary(const std::string&) const override { return nullptr; }
    const DeviceObjectMap* FindDefaultSpeakerLibrary(const std::string&) const override { return nullptr; }
    int CopyBlockEffects(CDeviceHandler&, int, const std::vector<int>&, int) override { return -1; }
    int PasteBlockEffects(CDeviceHandler&, int, const std::vector<int>&, int) override { return -1; }
    const ProgressReporter& Progress() const override { return progress_; }

private:
    ProgressReporter progress_{std::weak_ptr<ProgressSink>()};
};
