#pragma once
// Small fakes of the tile's handler, main window and prompts: they hold the
// state a test sets and record what the tile asks of them.

#include "devices/ui/DeviceCtrlHost.h"

#include "MenuText.h"

#include <QDialog>
#include <QMenu>

#include <functional>
#include <string>
#include <vector>

struct FakeHandler : DeviceCtrlHandler {
    DeviceInfo info;
    std::uint32_t flags = FLAG_VIRTUAL;
    int extraUnits = 0;
    bool viewControl = false;
    int speakers = 0;
    std::vector<int> items;
    std::vector<std::string> calls;

    FakeHandler()
    {
        info.UserName = "Stage-Left";
        info.DevName = "Vorn24";
        info.Type = 112;
        info.DevId = 41;
        info.Serial = 100234;
    }
    void Log(const std::string& s) { calls.push_back(s); }

    const DeviceInfo& GetInfo() const override { return info; }
    std::uint32_t GetFlags() const override { return flags; }
    int GetExtraUnitCount() const override { return extraUnits; }
    bool HasViewControl() const override { return viewControl; }
    int GetSpeakerCount() const override { return speakers; }
    std::vector<int> CollectItems() const override { return items; }
    int ChangeDeviceState(int state, int arg) override
    {
        Log("state " + std::to_string(state) + " " + std::to_string(arg));
        return 0;
    }
    void ClearGroupParam(int x) override { Log("clear group " + std::to_string(x)); }
    int InitDevice(const std::string& name, bool send, bool third) override
    {
        Log("init " + name + (send ? " send" : "") + (third ? " third" : ""));
        info.UserName = name;
        return 0;
    }
    void SetDeviceName(const std::string& name) override { info.UserName = name; }
    void SetConnection(const ConnString& con) override { info.Con = con; }
    void SetSerial(int serial) override { info.Serial = serial; }
    void StorePresetToDiskDlg() override { Log("store preset"); }
    void LoadPresetFromDiskDlg() override { Log("load preset"); }
    void StoreDeviceSettingDlg() override { Log("store setting"); }
    void LoadDeviceSettingDlg() override { Log("load setting"); }
    void ShowPresetMenu(DeviceMenu& bar) override
    {
        bar.Add("Preset 1", -1, [this] { Log("preset 1"); });
    }
    void ShowSpeakerMenu(DeviceMenu& bar) override { bar.Add("Speaker A", -1, {}); }
    void ShowSpeakerExportMenu(DeviceMenu& bar) override { bar.Add("Export A", -1, {}); }
    void ExportGlcSetting(DeviceMenu& bar) override
    {
        bar.Add("Export GLC", -1, [this] { Log("glc"); });
    }
};

struct FakeMain : DeviceCtrlMain {
    bool manufacturer = false, debug = false, superUserDevice = false, productSuperUser = false;
    bool knownProduct = true;
    bool presetLibrary = false, speakerLibrary = false, selected = false, inGroup = false;
    bool nameFree = true, speakerChanges = false;
    std::vector<std::string> calls;
    std::function<bool(int, std::string&, std::string&)> find;

    void Log(const std::string& s) { calls.push_back(s); }
    bool IsManufacturerMode() const override { return manufacturer; }
    bool IsDebugMode() const override { return debug; }
    bool IsSuperUserDevice(int) const override { return superUserDevice; }
    bool GetProductSuperUser(const std::string&) const override { return productSuperUser; }
    bool IsKnownProduct(const std::string&) const override { return knownProduct; }
    bool UserCanEditPresetLibrary() const override { return presetLibrary; }
    bool UserCanEditSpeakerLibrary() const override { return speakerLibrary; }
    bool IsDeviceSelected(int) const override { return selected; }
    bool IsDeviceInGroup(int) const override { return inGroup; }
    bool HasSpeakerChanges(int) const override { return speakerChanges; }
    bool CheckDeviceName(const std::string&, int) const override { return nameFree; }
    bool FindDevice(int id, std::string& name, std::string& con) const override { return find && find(id, name, con); }
    void ShowDeviceSpeakerChanged(const std::vector<int>& ids) override
    {
        Log("speaker changed " + std::to_string(ids.size()) + ":" + std::to_string(ids.at(0)));
    }
    std::function<void()> onRemove; // the main window deletes the device's handler and tile
    void GUI_RemoveDevice(int id, bool ask) override
    {
        Log("remove " + std::to_string(id) + (ask ? " ask" : ""));
        if (onRemove)
            onRemove();
    }
    void RemoveDeviceFromSystem(int id, int a, int b, int c) override
    {
        Log("remove from system " + std::to_string(id) + " " + std::to_string(a) + std::to_string(b) +
            std::to_string(c));
    }
    void EditObjectsDlg(int id) override { Log("edit objects " + std::to_string(id)); }
    void SpeakerManagerFill(int id, int entry) override
    {
        Log("speaker manager " + std::to_string(id) + " " + std::to_string(entry));
    }
    void UpdateSingleFirmware(int id) override { Log("firmware " + std::to_string(id)); }
    void SetDeviceTypeCB(int id) override { Log("set type " + std::to_string(id)); }
    void InvertDirection(int id) override { Log("invert " + std::to_string(id)); }
    void DragDevice(int id) override { Log("drag " + std::to_string(id)); }
};

struct FakePrompts : DeviceCtrlPrompts {
    std::vector<std::string> messages;
    // Plays the user: looks at and fills the dialog, returns its result.
    std::function<int(QDialog&)> onDialog = [](QDialog&) { return int(QDialog::Rejected); };
    int dialogs = 0;
    std::vector<QString> menuTexts;
    QString choose; // the entry the user picks in the popup menu

    void Message(const std::string& text) override { messages.push_back(text); }
    int RunDialog(QDialog& d) override
    {
        dialogs++;
        return onDialog(d);
    }
    void RunMenu(QMenu& menu, const QPoint&) override
    {
        for (QAction* a : menu.actions())
            menuTexts.push_back(a->isSeparator() ? QString("-") : ShownText(a->text()));
        for (QAction* a : menu.actions())
            if (!choose.isEmpty() && ShownText(a->text()) == choose)
                a->trigger();
    }
};
