#pragma once
// What the main window's whole-system operations need beyond the window
// itself: the device view editor's clearing operations and the questions and
// file selector of the system files. The program serves them with the editor
// and Qt's boxes; tests replace them with fakes that record and answer.

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The device view editor as the whole-system operations use it. GUI thread.
class DeviceViewEditorOps {
public:
    virtual ~DeviceViewEditorOps() = default;
    // Removes every item that stands for no device, then hands the device ids
    // of all device items, with the flag, to WhenRemoveDevices (which takes
    // them out of the system and the view).
    virtual void ClearAll(bool clearGroupParams) = 0;
    // Removes the items of the virtual devices only.
    virtual void RemoveVirtualDeviceObjects() = 0;
    // The ids of the devices the view shows.
    virtual std::set<int> GetShownDeviceIds() const = 0;

    // Set by the main window: the remove callback (device ids, clear group parameters).
    std::function<void(const std::vector<int>&, bool)> WhenRemoveDevices;
};

// The questions and the file selector of the system operations.
class SystemPrompts {
public:
    enum Answer { Cancel = -1, No = 0, Yes = 1 };
    virtual ~SystemPrompts() = default;
    virtual Answer AskYesNoCancel(const std::string& text) = 0;
    // The chosen file, or empty when cancelled. save: a save dialog.
    virtual std::filesystem::path SelectSystemFile(const std::string& title, bool save) = 0;
};
