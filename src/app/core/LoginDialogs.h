#pragma once
// What the login shows and asks: the mode dialog, the password prompt, the
// information box, the Ctrl key and the pauses of its poll. The program
// implements them with Qt; tests answer them.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// The content of the mode dialog, filled before it runs and read after OK.
struct ModeDialogState {
    enum Mode { User = 0, Manufacturer = 1, SuperUser = 2 };
    int mode = User;
    bool debugMode = false;
    // "SuperUser" is offered only when a SuperUser password is stored.
    bool offerSuperUser = false;
    // The manufacturer identities (id, name), shown once the debug password
    // was accepted; manIdIndex is the selected entry, -1 for none.
    bool showManId = false;
    std::vector<std::pair<int, std::string>> manIds;
    int manIdIndex = -1;
};

class LoginDialogs {
public:
    virtual ~LoginDialogs() = default;
    // Runs the mode dialog; false when it was cancelled (state then unchanged).
    virtual bool RunModeDialog(ModeDialogState& state) = 0;
    // Asks a password under the title; false when cancelled.
    virtual bool AskPassword(const std::string& title, std::string& entered) = 0;
    // An information box with OK.
    virtual void Message(const std::string& text) = 0;
    // Whether the Ctrl key is held now.
    virtual bool IsCtrlDown() = 0;
    // Waits between two polls of the Ctrl key.
    virtual void Pause(std::chrono::milliseconds ms) = 0;
};
