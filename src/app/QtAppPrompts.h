#pragma once
// The message boxes of the program, shown with Qt (plain text only).

#include "app/core/AppPrompts.h"

#include <memory>

class QMessageBox;
class QWidget;

class QtAppPrompts : public AppPrompts {
public:
    void Information(const std::string& text) override;
    void Warning(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    int AskYesNoOrCancel(const std::string& text) override;
    bool AskChoice(const std::string& title, const std::string& text, const std::string& accept,
                   const std::string& reject) override;
    void Message(const std::string& title, const std::string& text, bool exclamation) override;

    // The box each prompt shows, built (over the active window) but not yet
    // shown; every box of the program is made here, so that all of them
    // give their texts and titles the same room.
    enum class Kind { Information, Warning, YesNo, YesNoCancel, Choice, Message };
    // Choice: accept and reject name its two buttons; Message: the Ok button.
    // The box's title is title, or the program's name when title is empty.
    static std::unique_ptr<QMessageBox> MakeBox(Kind kind, const std::string& text, const std::string& title = {},
                                                const std::string& accept = {}, const std::string& reject = {});
};
