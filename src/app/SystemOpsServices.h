#pragma once
// What the main window's whole-system operations need beyond the window
// itself: the device view editor's clearing operations (DeviceViewEditorOps,
// beside the view items) and the questions and file selector of the system
// files. The program serves them with the editor
// and Qt's boxes; tests replace them with fakes that record and answer.

#include "system/DeviceSystemServices.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The questions and the file selector of the system operations.
class SystemPrompts {
public:
    enum Answer { Cancel = -1, No = 0, Yes = 1 };
    virtual ~SystemPrompts() = default;
    virtual Answer AskYesNoCancel(const std::string& text) = 0;
    // The chosen file, or empty when cancelled. save: a save dialog.
    virtual std::filesystem::path SelectSystemFile(const std::string& title, bool save) = 0;
};
