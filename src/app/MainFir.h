#pragma once
// Loading a device's FIR filter from a coefficient file and setting it to
// bypass, for the main window, which owns this part. GUI thread only.

#include <QString>

#include <functional>
#include <string>

class AppPrompts;
class Orvilla3;
class QWidget;

// What a device's FIR commands run: the window's own part in the program;
// tests put a recorder in its place.
class FirCommands {
public:
    virtual ~FirCommands() = default;
    // bank: true for bank 1, false for bank 2; n: the channel 0..7. 0 when
    // values were written, -1 otherwise (cancelled, refused file, bad channel).
    virtual int LoadFirFilter(int devId, bool bank, int n) = 0;
    virtual int BypassFir(int devId, bool bank, int n) = 0;
};

class MainFir : public FirCommands {
public:
    MainFir(Orvilla3& main, AppPrompts& prompts);
    MainFir(const MainFir&) = delete;
    MainFir& operator=(const MainFir&) = delete;

    int LoadFirFilter(int devId, bool bank, int n) override;
    int BypassFir(int devId, bool bank, int n) override;

    // The file a FIR load reads and the selector type chosen for it (an
    // index of FirFileTypes()); false when cancelled. The default is a file
    // selector of the window.
    struct FirFileChoice {
        std::string path;
        int typeIndex = 0;
    };
    using FirFileChooser = std::function<bool(FirFileChoice&)>;
    void SetFirFileChooser(FirFileChooser chooser) { firFileChooser = std::move(chooser); }

private:
    bool ChooseFirFile(FirFileChoice& choice);
    // After a dialog of the window ended: no list of it is left to take the
    // keys, and the window that was active before it (the main window when
    // that window is gone) is active again.
    void TakeKeyboardBack(QWidget* active);

    Orvilla3& main;
    AppPrompts& prompts;
    // The file type the chooser was left on, for its next opening in this
    // run; its folder is kept with the settings (fileSelFolders).
    QString firFileFilter;
    FirFileChooser firFileChooser;
};
