#pragma once
// The main window as the device handlers and the device tiles see it. The
// handlers ask their host for access levels, device lookup, the file key,
// file choosers, message boxes and the progress window; the tiles' menus ask
// for the levels and start the main window's device operations. Both forward
// to the main window, which owns them; every handler and tile is gone before
// they are (the main window closes its devices in its destructor).

#include "devices/ui/DeviceCtrlHost.h"
#include "devices/ui/HandlerQtDialogs.h"
#include "foundation/ProgressReporter.h"

#include <memory>

class Orvilla3;

class MainHandlerUi : public HandlerQtDialogs {
public:
    explicit MainHandlerUi(Orvilla3& main);
    ~MainHandlerUi() override;

    bool IsDebugMode() const override;
    bool IsManufacturerMode() const override;
    bool IsSuperUserDevice(int devId) const override;
    bool UserCanEditPresetLibrary() const override;
    bool UserCanEditSpeakerLibrary() const override;
    bool IsKnownProduct(const std::string& model) const override;
    CDeviceHandler* FindDevice(int devId) override;
    std::string GetFileKey() const override;
    std::filesystem::path GetProgramFolder() const override;
    void OpenDeviceTypeDialog(int devId) override;
    // The installation's default library of the type, null when it has none.
    const DeviceObjectMap* FindDefaultPresetLibrary(const std::string& devName) const override;
    const DeviceObjectMap* FindDefaultSpeakerLibrary(const std::string& devName) const override;
    int CopyBlockEffects(CDeviceHandler& handler, int section, const std::vector<int>& effects, int channel) override;
    int PasteBlockEffects(CDeviceHandler& handler, int section, const std::vector<int>& effects, int channel) override;
    // Reports from any thread reach the main window's progress window on the GUI thread.
    const ProgressReporter& Progress() const override { return progress_; }

private:
    Orvilla3& main_;
    std::shared_ptr<ProgressSink> sink_;
    ProgressReporter progress_;
};

class MainTileHost : public DeviceCtrlMain {
public:
    explicit MainTileHost(Orvilla3& main) : main_(main) {}

    bool IsManufacturerMode() const override;
    bool IsDebugMode() const override;
    bool IsSuperUserDevice(int devId) const override;
    bool GetProductSuperUser(const std::string& model) const override;
    bool IsKnownProduct(const std::string& model) const override;
    bool UserCanEditPresetLibrary() const override;
    bool UserCanEditSpeakerLibrary() const override;
    bool IsDeviceSelected(int devId) const override;
    bool IsDeviceInGroup(int devId) const override;
    bool HasSpeakerChanges(int devId) const override;
    bool CheckDeviceName(const std::string& name, int devId) const override;
    bool FindDevice(int devId, std::string& name, std::string& connection) const override;

    void ShowDeviceSpeakerChanged(const std::vector<int>& devIds) override;
    void GUI_RemoveDevice(int devId, bool ask) override;
    void RemoveDeviceFromSystem(int devId, int a, int b, int c) override;
    void EditObjectsDlg(int devId) override;
    void SpeakerManagerFill(int devId, int entry) override;
    void UpdateSingleFirmware(int devId) override;
    void SetDeviceTypeCB(int devId) override;
    void InvertDirection(int devId) override;
    void DragDevice(int devId) override;

private:
    Orvilla3& main_;
};
