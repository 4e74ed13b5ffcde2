#pragma once
// The local event loop of a Qt application for the waits the handlers run on
// the GUI thread (answer fences, pauses, long transfers): the window keeps
// painting and its timers keep running while the wait lasts.

// Installs it for the whole process (GUI thread, after the QApplication).
void InstallQtGuiLocalLoop();
