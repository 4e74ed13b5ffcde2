#pragma once
// The message boxes of the start-up and closing sequence. The program shows
// them with Qt; tests answer them and record what was asked.

#include <string>

class AppPrompts {
public:
    virtual ~AppPrompts() = default;
    // An information box with one OK button.
    virtual void Information(const std::string& text) = 0;
    // A warning box with one OK button; where no warning look exists, the information box.
    virtual void Warning(const std::string& text) { Information(text); }
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A question with Yes, No and Cancel: 1, 0 and -1. Where no such box
    // exists, the Yes/No question.
    virtual int AskYesNoOrCancel(const std::string& text) { return AskYesNo(text) ? 1 : 0; }
    // A question with a title, the exclamation icon and two buttons of its
    // own (accept first); true for accept. Where no such box exists, the
    // Yes/No question.
    virtual bool AskChoice(const std::string& /*title*/, const std::string& text, const std::string& /*accept*/,
                           const std::string& /*reject*/)
    {
        return AskYesNo(text);
    }
    // A box with a title, the exclamation (or the information) icon and one
    // "Ok" button. Where no titled box exists, the warning or information box.
    virtual void Message(const std::string& /*title*/, const std::string& text, bool exclamation)
    {
        if (exclamation)
            Warning(text);
        else
            Information(text);
    }
};
