#pragma once
// What the device tile needs of the program around it, in three narrow
// interfaces: its device's handler, the main window, and the modal parts of
// the screen (message boxes, dialogs, the popup menu). The program implements
// them over CDeviceHandler and its windows; tests implement them with small
// fakes, so the tile's rules run headless. Every call comes on the GUI thread.

#include "devices/DeviceMenu.h"
#include "devices/HandlerState.h"
#include "foundation/ConnString.h"
#include "foundation/DeviceInfo.h"

#include <cstdint>
#include <string>
#include <vector>

class QDialog;
class QMenu;
class QPoint;

// The tile's view of its device handler. The tile keeps no copy of the
// device's state: it asks here whenever it paints, lays out or opens a window.
class DeviceCtrlHandler {
public:
    // State flag bits of GetFlags: the handler's own (devices/HandlerState.h).
    static constexpr std::uint32_t FLAG_ONLINE = HandlerState::ONLINE;
    static constexpr std::uint32_t FLAG_IN_SYNC = HandlerState::IN_SYNC;
    static constexpr std::uint32_t FLAG_VIRTUAL = HandlerState::VIRTUAL;

    virtual ~DeviceCtrlHandler() = default;

    virtual const DeviceInfo& GetInfo() const = 0;
    virtual std::uint32_t GetFlags() const = 0;
    virtual int GetExtraUnitCount() const = 0;
    // The device-view editor holds a control of this device.
    virtual bool HasViewControl() const = 0;
    virtual int GetSpeakerCount() const = 0;
    // Device ids of the devices this one stands for (its own and its linked units).
    virtual std::vector<int> CollectItems() const = 0;

    virtual int ChangeDeviceState(int state, int arg) = 0;
    virtual void ClearGroupParam(int x) = 0;
    // Stores the name and, with send, writes it to the device.
    virtual int InitDevice(const std::string& name, bool send, bool third) = 0;
    // The device record's fields that the edit dialog changes.
    virtual void SetDeviceName(const std::string& name) = 0;
    virtual void SetConnection(const ConnString& con) = 0;
    virtual void SetSerial(int serial) = 0;

    // File dialogs of presets and device settings.
    virtual void StorePresetToDiskDlg() = 0;
    virtual void LoadPresetFromDiskDlg() = 0;
    virtual void StoreDeviceSettingDlg() = 0;
    virtual void LoadDeviceSettingDlg() = 0;
    // Submenus and the handler's own entries of the device menu.
    virtual void ShowPresetMenu(DeviceMenu& bar) = 0;
    virtual void ShowSpeakerMenu(DeviceMenu& bar) = 0;
    virtual void ShowSpeakerExportMenu(DeviceMenu& bar) = 0;
    virtual void ExportGlcSetting(DeviceMenu& bar) = 0;
};

// The tile's view of the main window: access levels, settings and the
// device-wide operations its menu starts.
class DeviceCtrlMain {
public:
    virtual ~DeviceCtrlMain() = default;

    virtual bool IsManufacturerMode() const = 0;
    virtual bool IsDebugMode() const = 0;
    virtual bool IsSuperUserDevice(int devId) const = 0;
    virtual bool GetProductSuperUser(const std::string& model) const = 0;
    // Whether the installation's product table names the model. A device of
    // a model it does not know is only given a type or removed.
    virtual bool IsKnownProduct(const std::string& model) const
    {
        (void)model;
        return true;
    }
    virtual bool UserCanEditPresetLibrary() const = 0;
    virtual bool UserCanEditSpeakerLibrary() const = 0;
    virtual bool IsDeviceSelected(int devId) const = 0;
    virtual bool IsDeviceInGroup(int devId) const = 0;
    // The device's speaker parameters changed since its speaker was stored or loaded.
    virtual bool HasSpeakerChanges(int devId) const = 0;
    // false: the name is empty or another device uses it.
    virtual bool CheckDeviceName(const std::string& name, int devId) const = 0;
    // Name and connection text of a device of the system; false when there is none.
    virtual bool FindDevice(int devId, std::string& name, std::string& connection) const = 0;

    virtual void ShowDeviceSpeakerChanged(const std::vector<int>& devIds) = 0;
    virtual void GUI_RemoveDevice(int devId, bool ask) = 0;
    virtual void RemoveDeviceFromSystem(int devId, int a, int b, int c) = 0;
    virtual void EditObjectsDlg(int devId) = 0;
    virtual void SpeakerManagerFill(int devId, int entry) = 0;
    virtual void UpdateSingleFirmware(int devId) = 0;
    virtual void SetDeviceTypeCB(int devId) = 0;
    virtual void InvertDirection(int devId) = 0;
    // The user drags the tile (into the device view).
    virtual void DragDevice(int devId) = 0;
};

// Message boxes, modal windows and the popup menu. The Qt program shows them;
// tests answer them.
class DeviceCtrlPrompts {
public:
    virtual ~DeviceCtrlPrompts() = default;
    virtual void Message(const std::string& text) = 0;
    // Runs the dialog modally and returns its result (QDialog::Accepted for OK).
    virtual int RunDialog(QDialog& dialog) = 0;
    virtual void RunMenu(QMenu& menu, const QPoint& at) = 0;
};
