#pragma once
// The installation's libraries as the main window, which owns this part,
// offers them: the default libraries and firmware images the start-up job
// reads once, their overview window, and the library editor with its
// device-type lists. The tables are read from any thread without a lock
// once the start-up job has filled them; the windows are GUI thread only.

#include "library/LibraryEditor.h"
#include "library/LibraryInfoC.h"
#include "library/ui/QtLibraryPrompts.h"

#include <memory>

class LibraryDialogC;
class LibraryInfoDlg;
class Orvilla3;

class MainLibrary {
public:
    explicit MainLibrary(Orvilla3& main);
    ~MainLibrary();
    MainLibrary(const MainLibrary&) = delete;
    MainLibrary& operator=(const MainLibrary&) = delete;

    // The default libraries and firmware images (empty tables until read).
    const LibraryInfoC& GetLibraryInfo() const { return libraryInfo; }
    LibraryInfoC& GetLibraryInfo() { return libraryInfo; }
    // Connects the default-library and firmware scan to the installation.
    void InitLibraryInfo();
    // Runs the "Library Overview" window modally over the start-up tables.
    void ShowLibraryOverview();

    // Builds the editor's device-type lists from the product table by the
    // access level and the user's settings (on the start-up job) and hands
    // them whole to the window on the GUI thread.
    void InitLibrary();
    // The editor window, built on first use (GUI thread); one for the run,
    // so it keeps its contents between openings.
    LibraryDialogC& GetLibraryDialog();
    void EditLibrary();

    // What the library editor and the library mixer read of the program,
    // and where they report to the user: one set for both windows.
    LibraryContext Context() const;
    QtLibraryPrompts::StatusFn StatusSink() const;

private:
    Orvilla3& main;
    LibraryInfoC libraryInfo;
    // Made on first use, kept for the run.
    std::unique_ptr<LibraryInfoDlg> libraryInfoDlg;
    // A child window of the main window (Qt deletes it with it).
    LibraryDialogC* libraryDialog = nullptr;
};
