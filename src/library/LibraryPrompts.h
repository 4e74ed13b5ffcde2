#pragma once
// What the library editor asks of the user and shows to the user: message
// boxes, a question, the file chooser and the main window's status bar. The
// editor's window implements it over Qt (library/ui); tests answer it.

#include <filesystem>
#include <optional>
#include <string>

// One file chooser: a single file type with its patterns ("*.prs *.cprs").
struct LibraryFileSpec {
    bool save = false;
    std::string title;
    std::string typeName;
    std::string patterns;
    std::string defaultExt; // "*.cprs"
    std::filesystem::path folder;
    std::string proposedName;
};

class LibraryPrompts {
public:
    virtual ~LibraryPrompts() = default;

    // A warning box with one button.
    virtual void Exclamation(const std::string& text) = 0;
    // An information box with one button.
    virtual void PromptOK(const std::string& text) = 0;
    // A question answered "Yes" (true) or "No".
    virtual bool AskYesNo(const std::string& text) = 0;
    // A question answered "Ok" (true) or "Cancel"; where nothing offers
    // those buttons, "Yes" and "No" stand for them.
    virtual bool AskOkCancel(const std::string& text) { return AskYesNo(text); }
    // Modal file chooser; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec& spec) = 0;
    // The main window's status bar: the text for ms milliseconds; style -1
    // plain, otherwise a colour (255 red, 65280 green).
    virtual void SetStatus(const std::string& text, int ms, int style) = 0;
};
