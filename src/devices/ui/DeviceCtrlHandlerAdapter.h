#pragma once
// The tile's view of a real device handler: every question of the tile is
// answered by the handler itself, every action of the tile calls it, and the
// handler's menus (plain data) become entries of the tile's menu. The tile
// and the handler both live on the GUI thread.

#include "devices/CDeviceHandler.h"
#include "devices/ui/DeviceCtrlHost.h"

class DeviceCtrlHandlerAdapter : public DeviceCtrlHandler {
public:
    explicit DeviceCtrlHandlerAdapter(CDeviceHandler& handler) : handler_(handler) {}

    const DeviceInfo& GetInfo() const override { return handler_.GetInfo(); }
    std::uint32_t GetFlags() const override { return handler_.GetFlags(); }
    int GetExtraUnitCount() const override { return handler_.GetExtraUnitCount(); }
    bool HasViewControl() const override { return handler_.HasViewControl(); }
    int GetSpeakerCount() const override { return handler_.GetSpeakerCount(); }
    std::vector<int> CollectItems() const override { return handler_.CollectItems(); }

    int ChangeDeviceState(int state, int arg) override { return handler_.ChangeDeviceState(state, arg); }
    void ClearGroupParam(int x) override { handler_.ClearGroupParam(x); }
    int InitDevice(const std::string& name, bool send, bool third) override
    {
        return handler_.InitDevice(name, send, third);
    }
    void SetDeviceName(const std::string& name) override { handler_.SetDeviceName(name); }
    void SetConnection(const ConnString& con) override { handler_.SetConnection(con); }
    void SetSerial(int serial) override { handler_.SetSerial(serial); }

    void StorePresetToDiskDlg() override { handler_.StorePresetToDiskDlg(); }
    void LoadPresetFromDiskDlg() override { handler_.LoadPresetFromDiskDlg(); }
    void StoreDeviceSettingDlg() override { handler_.StoreDeviceSettingDlg(); }
    void LoadDeviceSettingDlg() override { handler_.LoadDeviceSettingDlg(); }
    void ShowPresetMenu(DeviceMenu& bar) override { AddEntries(bar, handler_.ShowPresetMenu()); }
    void ShowSpeakerMenu(DeviceMenu& bar) override { AddEntries(bar, handler_.ShowSpeakerMenu()); }
    void ShowSpeakerExportMenu(DeviceMenu& bar) override { AddEntries(bar, handler_.ShowSpeakerExportMenu()); }
    // The family's own export entries (the line arrays' GLC/XGLC export; the
    // module families add none).
    void ExportGlcSetting(DeviceMenu& bar) override { AddEntries(bar, handler_.ExportGlcSetting()); }

    // Entries, separators and submenus of a handler's menu, in order.
    static void AddEntries(DeviceMenu& bar, const std::vector<HandlerMenuEntry>& entries);

private:
    CDeviceHandler& handler_;
};
