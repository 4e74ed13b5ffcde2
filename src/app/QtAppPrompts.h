#pragma once
// The message boxes of the program, shown with Qt (plain text only).

#include "app/core/AppPrompts.h"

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
};
