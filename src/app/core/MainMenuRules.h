#pragma once
// What the main window's menus hold, decided without a toolkit: each builder
// gets the state it depends on and answers the lines of its menu in order
// (text, image name, kind). The Qt menus are built from these lines, so the
// level and layout rules are checked headless.
//
// The library entries of a device menu are the risky ones (they rewrite the
// libraries of the installation): a product's SuperUser flag alone does not
// open them; the manufacturer level does, or the SuperUser level at work on a
// product that carries the flag. The same rule is asked again when such an
// entry runs, since the level or the selection may change while a menu is
// open.

#include <string>
#include <utility>
#include <vector>

struct MenuLine {
    enum Kind { ITEM, SUBMENU, SEPARATOR };
    Kind kind = ITEM;
    std::string text;  // empty for a separator
    std::string image; // name in the program's image list; empty: none

    bool operator==(const MenuLine&) const = default;
};

struct MenuState {
    // Access levels of the login.
    bool manufacturer = false;
    bool debug = false;
    // The SuperUser level is active and the device's product carries the
    // SuperUser flag (both at once).
    bool superUserProduct = false;
    bool lite = false;
    // "&User can edit settings" of the manufacturer settings.
    bool systemEditable = false;
    // The selected device id names a device of the system.
    bool deviceSelected = false;
    // At least one device handler is a real device.
    bool realDevices = false;
    // The device of a device menu exists, and its speaker count.
    bool deviceExists = false;
    int speakerCount = 0;
    bool userCanEditPresetLibrary = false;
    bool userCanEditSpeakerLibrary = false;
};

namespace MainMenuRules {

// Texts of the menu bar's menus, in order.
std::vector<std::string> BarMenus(const MenuState& s);

std::vector<MenuLine> FileMenu(const MenuState& s);
std::vector<MenuLine> SystemMenu(const MenuState& s);
std::vector<MenuLine> ToolsMenu();
std::vector<MenuLine> SettingsMenu();
std::vector<MenuLine> AdminMenu(const MenuState& s);
std::vector<MenuLine> HelpMenu();
std::vector<MenuLine> DeviceListMenu(const MenuState& s);
std::vector<MenuLine> DeviceMenu(const MenuState& s);

// The full library rights: manufacturer level, or SuperUser on a flagged product.
bool FullLibraryAccess(const MenuState& s);
// Whether that library entry of the device menu may be shown and run.
bool MayUseLibraryEntry(const MenuState& s, const std::string& text);
// The entries the rule above guards.
bool IsLibraryEntry(const std::string& text);

// Texts of the lines, separators as "-", submenus marked with ">".
std::vector<std::string> Texts(const std::vector<MenuLine>& lines);

} // namespace MainMenuRules

// The "Debug Level" list of the manufacturer settings: key and text, keys 0
// to 7 in order, one level per entry, so a stored level selects its own entry
// and opening and closing the dialog changes nothing.
const std::vector<std::pair<int, std::string>>& DebugLevelEntries();
// Position of the entry of that level; levels outside 0..7 are clamped.
int DebugLevelIndex(int level);
