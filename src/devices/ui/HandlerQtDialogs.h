#pragma once
// The handler's file chooser and message box on the screen: the dialog half
// of HandlerUi. The main window derives from it and adds access levels,
// device lookup, default libraries and the progress window.

#include "devices/HandlerUi.h"

class QWidget;

class HandlerQtDialogs : public HandlerUi {
public:
    // parent: the window the dialogs belong to (may be null).
    explicit HandlerQtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    // A modal chooser holding the one file type "<typeName> (<patterns>)".
    std::optional<std::filesystem::path> ChooseFile(const FileDialogSpec& spec) override;
    // A modal box with one button; the text is shown as plain text.
    void ShowMessage(const std::string& title, const std::string& text, const std::string& button) override;
    // A modal question with "Yes" and "No"; closing the box is "No".
    bool AskYesNo(const std::string& title, const std::string& text) override;

private:
    QWidget* parent_;
};
