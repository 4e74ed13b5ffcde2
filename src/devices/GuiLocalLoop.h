#pragma once
// Waits that run on the GUI thread (answer fences, short pauses before a
// write) must keep the window painted: they run the GUI thread's events in a
// local loop bounded by the wait's time. The application installs a loop over
// its toolkit's event processing; tests install one over their manual pump.
// Without one, the GUI thread just sleeps.

#include <functional>

// Runs the GUI thread's pending events for at most ms of real time.
using GuiLocalLoop = std::function<void(int ms)>;

void SetGuiLocalLoop(GuiLocalLoop loop);
// On the GUI thread: the installed loop (or a sleep) for ms; elsewhere a sleep.
void RunGuiLocalLoop(int ms);
// Lets ms of real time pass, serving the GUI thread's events when called on it.
void PauseKeepingGuiAlive(int ms);
