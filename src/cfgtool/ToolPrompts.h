#pragma once
// What the tool's commands ask of the user: file choosers and message boxes.
// The Qt window implements it; tests answer it themselves.

#include <string>

struct FileType {
    std::string name;       // "Firmware files"
    std::string mask;       // "*.bin"
    std::string defaultExt; // "bin"
};

class ToolPrompts {
public:
    virtual ~ToolPrompts() = default;
    // The chosen file, or empty when the user cancelled.
    virtual std::string ChooseOpen(const FileType& type, const std::string& startDir) = 0;
    virtual std::string ChooseSave(const FileType& type, const std::string& startDir) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& text) = 0;
};
