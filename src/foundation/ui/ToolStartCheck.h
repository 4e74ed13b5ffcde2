#pragma once
// The start of a companion tool: it sends to modules under the installation's
// network guard and keys, so a settings file that cannot serve stops it, as
// it stops the program.

// True when the installation's settings file serves (or is absent); else the
// problem (file, line and key) is logged and shown in a box, and the tool
// ends with exit code 1 once the user has closed it.
bool ToolSettingsServe();
