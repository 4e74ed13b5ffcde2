#pragma once
// Which installed files the start-up loading reads at which access level, and
// the file names that the conversion of old GUI lists writes.

#include <string>
#include <vector>

enum class InstalledStep {
    VirtualObjects,
    ObjectList,
    GroupObjects,
};

// One file to try; the first candidate that loads is read, the others are not.
struct InstalledFileChoice {
    std::string name; // in the program folder
    bool enciphered;  // deciphered with the file key before reading
    bool notice;      // a missing file is told to the user
    bool operator==(const InstalledFileChoice&) const = default;
};

// The candidates of one step in the order they are tried. The debug level
// reads the plain developer files, quietly, and falls back to the shipped
// enciphered form (with a notice); every other level reads only what ships.
std::vector<InstalledFileChoice> ChooseInstalledFiles(InstalledStep step, bool debug);

// Reader flags of a file of the GUI folder: 0x1001 for ".xml$" in any case,
// 1 for a plain file at the manufacturer or debug level, 0 (not read) else.
int GuiFileReadFlags(const std::string& name, bool manufacturerOrDebug);

// The name without its folder and without its last extension.
std::string GuiFileTitle(const std::string& name);

// A screen name may become a file name only as one plain component:
// letters, digits, "_" and "-", nothing else (no "..", no separators).
bool IsSafeScreenFileName(const std::string& name);

// "<name>_<M|D|><kind>.xml" for a converted old GUI list screen.
std::string OldGuiFileName(const std::string& name, const std::string& guiKind, const std::string& userMode);

// The first non-empty part of a comma-separated screen name, or "".
std::string OldGuiScreenName(const std::string& name);
