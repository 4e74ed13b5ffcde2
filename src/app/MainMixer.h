#pragma once
// Tools > "Library Mixer" of the main window: the mixer (its four libraries
// and what its window shows), its window, and where its device panes find the
// system's devices. Built on first use and kept for the run, so the window
// keeps its place between openings. GUI thread only.

#include <memory>

class LibraryMixer;
class LibraryMixerDlg;
class MixerDeviceSource;
class Orvilla3;

class MainMixer {
public:
    // main: the product table, the access level and the user's settings, the
    // progress display and the status bar the mixer uses; its devices.
    explicit MainMixer(Orvilla3& main);
    ~MainMixer();
    MainMixer(const MainMixer&) = delete;
    MainMixer& operator=(const MainMixer&) = delete;

    // Builds the mixer and its window once: the imports, the lists' drags and
    // drops, "Export" and "Delete Selected" of both tabs, the device panes.
    void InitLibraryMixer();
    // Opens the window with the type lists of the current access level, empty
    // libraries and the system's real devices; afterwards, however it ended,
    // the mixer is empty again for the next opening.
    void OpenLibraryMixer();
    // The type lists from the product table, by the access level and the settings.
    void FillLibTypeLists();

    // The mixer's libraries and what its window shows (null before InitLibraryMixer).
    LibraryMixer* GetLibraryMixer() const { return libraryMixer.get(); }
    LibraryMixerDlg* GetLibraryMixerDlg() const { return libraryMixerDlg.get(); }

private:
    void InitImport();
    void InitAssembly();

    Orvilla3& main;
    // The window is bound to the mixer, and so goes first.
    std::unique_ptr<LibraryMixer> libraryMixer;
    std::unique_ptr<LibraryMixerDlg> libraryMixerDlg;
    std::unique_ptr<MixerDeviceSource> mixerDevices;
};
