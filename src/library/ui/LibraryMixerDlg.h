#pragma once
// The library mixer window "Library Mixer": the tabs "Preset" and "Speaker",
// each with the main library on the left and the auxiliary library on the
// right, their information and device panes, and the help and rename
// windows. The state and the operations are the mixer's (LibraryMixer); this
// window shows its state each time it changes and hands the user's actions
// to it. It also answers the mixer's questions (boxes, the rename window).
//
// "close" resets the mixer before the window closes, and the window system's
// close and Escape go through "close" too, so every opening starts from the
// empty mixer. GUI thread only.

#include "library/LibraryMixer.h"
#include "library/LibraryMixerPrompts.h"
#include "library/ui/LibraryMixerLayouts.h"
#include "library/ui/QtLibraryPrompts.h"

class LibraryMixerDlg : public LibraryMixerC, public LibraryMixerPrompts {
    Q_OBJECT
public:
    // status: the main window's status bar (text, ms, style as LibraryPrompts).
    explicit LibraryMixerDlg(QtLibraryPrompts::StatusFn status, QWidget* parent = nullptr);
    ~LibraryMixerDlg() override;

    // Shows `mixer` and hands the user's actions to it from now on; the mixer
    // must outlive the binding (Unbind ends it).
    void Bind(LibraryMixer& mixer);
    void Unbind();

    // Shows the mixer's state in every control.
    void Refresh();
    // "close": resets the mixer, then closes the help window and this one.
    void CloseLibraryMixer();
    // "help" runs the help window modally; "Close" there ends it.
    void RunHelp();
    void CloseLibMixerHelp();

    // The pages and panes, and the two windows above the mixer.
    PresetMixerC* presetMixer;
    SpeakerMixerC* speakerMixer;
    LibMixerPresetLeftC* presetLeft;
    LibMixerPresetRightC* presetRight;
    LibMixerPresetDeviceRightC* presetDevice;
    LibMixerSpeakerLeftC* speakerLeft;
    LibMixerSpeakerRightC* speakerRight;
    LibMixerSpeakerDeviceRightC* speakerDevice;
    LibMixerPresetRenameC* renameWindow;
    LibMixerHelpC* helpWindow;

    // The slot list of a side of a tab.
    MixerArrayCtrl* Array(bool speaker, bool main) const;
    LibMixerInfoPaneC* InfoPane(bool speaker, bool main) const;

    // --- LibraryMixerPrompts ------------------------------------------------------
    void Exclamation(const std::string& text) override;
    void PromptOK(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec& spec) override;
    void SetStatus(const std::string& text, int ms, int style) override;
    void PromptOKTitled(const std::string& title, const std::string& text) override;
    bool AskOkCancelTitled(const std::string& title, const std::string& text) override;
    bool RunRenameDialog(std::string& name, int maxLength) override;

protected:
    // The window system's close and Escape go through "close".
    void reject() override;

private:
    void BindList(bool speaker, bool main);
    void BindPane(bool speaker, bool main);
    void ShowList(bool speaker, bool main);
    void ShowPane(bool speaker, bool main);
    void ShowSelector(QComboBox& box, const MixerTypeSelector& selector);
    void ShowDevicePane(LibMixerDevicePaneC& pane, const MixerDevicePane& state);

    QtLibraryPrompts boxes_;
    LibraryMixer* mixer_ = nullptr;
    std::vector<QMetaObject::Connection> bindings_;
};
