#pragma once
// What the library mixer asks of the user: the library prompts (boxes,
// questions, file choosers, status bar) and the mixer's own titled boxes and
// its rename window. The mixer window implements it over Qt (library/ui);
// tests answer it.

#include "library/LibraryPrompts.h"

#include <string>

class LibraryMixerPrompts : public LibraryPrompts {
public:
    // A box titled `title` with the text and one "Ok" button.
    virtual void PromptOKTitled(const std::string& title, const std::string& text) = 0;
    // A question titled `title` answered "Ok" (true) or "Cancel".
    virtual bool AskOkCancelTitled(const std::string& title, const std::string& text) = 0;
    // The rename window with `name` in its edit field, which takes at most
    // `maxLength` characters; true, with the field's text in `name`, only when
    // the window ends with its "Ok" button.
    virtual bool RunRenameDialog(std::string& name, int maxLength) = 0;
};
