// The operations of the main window not built yet. Each answers the "none" or
// failure value of its description, so a caller sees a plain refusal: void
// operations do nothing, int results are -1, bool results false, texts, lists
// and images empty, pointers null.

#include "app/Orvilla3.h"

#include "foundation/FramedStream.h"
#include "foundation/Log.h"

// ---- Main window object


// ---- Foundation services

// ---- User settings file

// ---- Main window initialisation, dock panes, timer, toolbar

// ---- Device-type table and GUI style
// ---- Menus, dialog set-up, settings dialogs
