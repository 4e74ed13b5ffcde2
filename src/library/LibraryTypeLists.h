#pragma once
// Which device types the library editor lists for editing, by access level
// and the user's settings. The lists are plain data, so they can be built
// off the GUI thread and handed to the window whole.
//
// Types 100 to 126 are DSP device types; of them, the speaker set also keeps a
// speaker library. At the manufacturer level every such type is listed (the
// speaker set on both tabs). Below it a type is listed on a tab when the
// user's setting for that tab allows it or the type is a SuperUser type while
// the SuperUser level is active; the access rule is applied here, where the
// lists are made, not by hiding the window.

#include "library/LibraryEditor.h"

#include <functional>
#include <string>
#include <vector>

// One entry of the product table as the lists need it.
struct LibraryProduct {
    int type = 0;
    std::string name;
};

struct LibraryAccess {
    bool manufacturer = false;
    bool userCanEditPresetLibrary = true;
    bool userCanEditSpeakerLibrary = false;
    // True only while the SuperUser level is active and the named type is a
    // SuperUser type.
    std::function<bool(const std::string& name)> isSuperUserType;
};

struct LibraryTypeLists {
    std::vector<LibraryType> preset;
    std::vector<LibraryType> speaker;
};

// Whether a device type keeps a speaker library besides its presets.
bool IsSpeakerSetType(int type);

// The lists of both tabs, in product-table order.
LibraryTypeLists BuildLibraryTypeLists(const std::vector<LibraryProduct>& products, const LibraryAccess& access);
