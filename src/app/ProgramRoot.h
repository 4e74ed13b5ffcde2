#pragma once
// The program composed in one place. `main` builds the program through
// GuiMainFn_, whose main window comes from ComposeMainWindow: it makes the main
// window (with its device system, discovery, worker pools and screens) and
// sets every seam the layers below leave open. The end-to-end tests run the
// very same path; what they may replace is gathered in ProgramAnswers: only
// what lies outside the program (the user's answers to boxes and file
// choosers). Everything else a test would need to fake is a gap here.
//
// The README's "From `main` to a value on the wire" follows one value a user
// types from here through the screens, the dispatcher and the device's
// handler to its socket.

#include "app/Orvilla3.h"

#include <memory>

class AppPrompts;
class FwUpdatePrompts;
class SystemPrompts;

// The user's side of the program's dialogs. Null members (and a null
// ProgramAnswers) leave Qt's boxes and file choosers in place.
struct ProgramAnswers {
    // "Clear System", store questions and the system file chooser.
    SystemPrompts* system = nullptr;
    // The firmware update's file chooser and boxes.
    FwUpdatePrompts* firmware = nullptr;
    // The FIR coefficient file chooser.
    Orvilla3::FirFileChooser firFile;
};

// The main window with every seam set, ready for Init. prompts: the main
// window's message boxes (the caller keeps them, like answers).
std::unique_ptr<Orvilla3> ComposeMainWindow(AppPrompts& prompts, const ProgramAnswers* answers = nullptr);
