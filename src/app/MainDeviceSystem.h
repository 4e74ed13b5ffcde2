#pragma once
// The device system as the main window owns it: a member of the window, which
// calls back into the window only through DeviceSystemWindow, for what the
// window alone can do (its status line and progress window, the renamer's
// names, its dialogs, the user's settings) and for the window's part of a
// clear or a removal. Everything else the system answers itself.

#include "system/DeviceSystem.h"

#include <cstdint>
#include <string>

// What the device system asks of the main window.
class DeviceSystemWindow {
public:
    virtual ~DeviceSystemWindow() = default;
    virtual void SetStatus(const std::string& text, int ms, std::uint32_t rgb) = 0;
    virtual void ShowProgress(int total, const std::string& text) = 0;
    virtual void SetProgress(int pos, int total, const std::string& text) = 0;
    virtual void StepProgress(const std::string& text) = 0;
    virtual void CloseProgress() = 0;
    // The window's part comes first; each calls the system's own part.
    virtual void ClearSystemForLoad(bool clearGroupParams) = 0;
    virtual void RemoveDeviceScreens(int devId) = 0;
    virtual void RunTileAction(int devId, const std::string& entry) = 0;
    virtual bool MakeUniqueName(std::string& name) const = 0;
    virtual void OpenVirtualDeviceDialog(int devId) = 0;
    virtual void SpeakerManagerFill(int devId, int channel) = 0;
    virtual int GetMaxRetries() const = 0;
    virtual bool IsAutomaticReconnect() const = 0;
    virtual bool IsMergeSpecialParameters() const = 0;
};

class MainDeviceSystem final : public DeviceSystem {
public:
    explicit MainDeviceSystem(DeviceSystemWindow& window) : window_(window) {}

    // The closing and clearing steps the owning window runs.
    using DeviceSystem::DeleteAllDevices;
    using DeviceSystem::DeleteAllGroups;
    using DeviceSystem::DeleteDevice;
    using DeviceSystem::EndGuiWork;
    using DeviceSystem::SetClosing;
    using DeviceSystem::SetPlanOnlyClear;
    using DeviceSystem::TakeOutOfSystem;

    void SetStatus(const std::string& text, int ms, std::uint32_t rgb) override { window_.SetStatus(text, ms, rgb); }
    void ShowProgress(int total, const std::string& text) override { window_.ShowProgress(total, text); }
    void SetProgress(int pos, int total, const std::string& text) override { window_.SetProgress(pos, total, text); }
    void StepProgress(const std::string& text) override { window_.StepProgress(text); }
    void CloseProgress() override { window_.CloseProgress(); }
    void ClearSystemForLoad(bool clearGroupParams) override { window_.ClearSystemForLoad(clearGroupParams); }
    void RemoveDeviceScreens(int devId) override { window_.RemoveDeviceScreens(devId); }
    void RunTileAction(int devId, const std::string& entry) override { window_.RunTileAction(devId, entry); }
    bool MakeUniqueName(std::string& name) const override { return window_.MakeUniqueName(name); }
    void OpenVirtualDeviceDialog(int devId) override { window_.OpenVirtualDeviceDialog(devId); }
    void SpeakerManagerFill(int devId, int channel) override { window_.SpeakerManagerFill(devId, channel); }
    int GetMaxRetries() const override { return window_.GetMaxRetries(); }
    bool IsAutomaticReconnect() const override { return window_.IsAutomaticReconnect(); }
    bool IsMergeSpecialParameters() const override { return window_.IsMergeSpecialParameters(); }

private:
    DeviceSystemWindow& window_;
};
