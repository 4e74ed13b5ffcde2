#pragma once
// What the handler's file, menu and library operations need of the program
// around them: the access levels, the file chooser, the message box, the
// default libraries, the block clipboard and the progress window. The
// application implements it over its Qt dialogs (devices/ui); tests answer the
// prompts from a script, so the logic runs headless.
//
// Every call comes on the GUI thread, except Progress(), whose reporter may be
// used from a worker job.

#include "foundation/ProgressReporter.h"
#include "model/DeviceObjectMap.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDeviceHandler;

// One file chooser: a single file type with its patterns ("*.prs *.cprs").
struct FileDialogSpec {
    bool save = false;
    std::string title;
    std::string typeName;
    std::string patterns;
    std::filesystem::path folder;
    std::string proposedName;
};

// One entry of a device menu. A separator has no text; a submenu holds its entries.
struct HandlerMenuEntry {
    std::string text;
    int icon = -1;
    bool enabled = true;
    bool separator = false;
    std::function<void()> action;
    std::vector<HandlerMenuEntry> submenu;

    static HandlerMenuEntry Separator()
    {
        HandlerMenuEntry e;
        e.separator = true;
        return e;
    }
};

class HandlerUi {
public:
    virtual ~HandlerUi() = default;

    // Access levels of the main window.
    virtual bool IsDebugMode() const = 0;
    virtual bool IsManufacturerMode() const = 0;
    virtual bool IsSuperUserDevice(int devId) const = 0;
    // Manufacturer settings "Modify Preset Library" and "Modify Speaker Library".
    virtual bool UserCanEditPresetLibrary() const = 0;
    virtual bool UserCanEditSpeakerLibrary() const = 0;
    // Whether the installation's product table names the model (see the
    // device menu: a device of an unknown model is only given a type or removed).
    virtual bool IsKnownProduct(const std::string& model) const
    {
        (void)model;
        return true;
    }

    // The handler of a device id known to the main window, or null.
    virtual CDeviceHandler* FindDevice(int devId) = 0;
    // The run-time file key of the file cipher.
    virtual std::string GetFileKey() const = 0;
    // The folder of the installation.
    virtual std::filesystem::path GetProgramFolder() const = 0;

    // Modal file chooser; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> ChooseFile(const FileDialogSpec& spec) = 0;
    // Modal message box with one button.
    virtual void ShowMessage(const std::string& title, const std::string& text, const std::string& button) = 0;
    // Modal question answered "Yes" (true) or "No".
    virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;

    // The main window's device-type dialog and speaker manager.
    virtual void OpenDeviceTypeDialog(int devId) = 0;

    // Default libraries of a device type's name (DevName), or null.
    virtual const DeviceObjectMap* FindDefaultPresetLibrary(const std::string& devName) const = 0;
    virtual const DeviceObjectMap* FindDefaultSpeakerLibrary(const std::string& devName) const = 0;

    // The program-wide DSP block clipboard: copy the effects of a section of
    // one channel of the handler's device, or paste the clipboard there.
    virtual int CopyBlockEffects(CDeviceHandler& handler, int section, const std::vector<int>& effects,
                                 int channel) = 0;
    virtual int PasteBlockEffects(CDeviceHandler& handler, int section, const std::vector<int>& effects,
                                  int channel) = 0;

    // The main window's progress window.
    virtual const ProgressReporter& Progress() const = 0;
};
