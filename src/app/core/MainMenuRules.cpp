#include "app/core/MainMenuRules.h"

#include <algorithm>

namespace {

MenuLine Item(const std::string& text, const std::string& image)
{
    return {MenuLine::ITEM, text, image};
}

MenuLine Sub(const std::string& text, const std::string& image)
{
    return {MenuLine::SUBMENU, text, image};
}

MenuLine Sep()
{
    return {MenuLine::SEPARATOR, {}, {}};
}

} // namespace

namespace MainMenuRules {

std::vector<std::string> BarMenus(const MenuState& s)
{
    std::vector<std::string> menus{"File"};
    if (!s.lite)
        menus.push_back("System");
    menus.insert(menus.end(), {"Tools", "Settings"});
    if (s.manufacturer)
        menus.push_back("Admin");
    menus.insert(menus.end(), {"Windows", "Help"});
    return menus;
}

std::vector<MenuLine> FileMenu(const MenuState& s)
{
    std::vector<MenuLine> m{Item("Import System", "LoadSys_24"), Item("Export System", "StoreSys_S"), Sep()};
    if (s.deviceSelected) {
        m.push_back(Sub("Device", "StoreSys_S"));
        m.push_back(Sep());
    }
    m.push_back(Item("Exit", "exit_3_S"));
    return m;
}

std::vector<MenuLine> SystemMenu(const MenuState& s)
{
    std::vector<MenuLine> m{Item("Clear System", "clearsys_24")};
    if (s.manufacturer || s.systemEditable)
        m.push_back(Item("Edit System Shortcuts", "LoadSys_24"));
    m.push_back(Sep());
    for (int k = 1; k <= 8; ++k)
        m.push_back(Item("Load System " + std::to_string(k), "LoadSys" + std::to_string(k) + "_24"));
    return m;
}

std::vector<MenuLine> ToolsMenu()
{
    return {Item("Network View", "devlist_24"),     Item("Updater", "devupdate_24"),
            Item("Merger", "devupdate_24"),         Sep(),
            Item("Library Overview", "libover_24"), Item("Edit Library", "libedit_24"),
            Item("Library Mixer", "libedit_24"),    Sep(),
            Item("Auto Renamer", "rename_24"),      Sep()};
}

std::vector<MenuLine> SettingsMenu()
{
    return {Item("User Settings", "syssetting_24"), Item("User Mode", "syssetting_24"), Sep(),
            Sub("Language", "info_24")};
}

std::vector<MenuLine> AdminMenu(const MenuState& s)
{
    if (!s.manufacturer)
        return {};
    return {Item("Encrypt", "crypt_24"), Item("Settings", "syssetting_24"), Item("Product Manager", "syssetting_24"),
            Sep(), Item("ImportOldGui", "syssetting_24")};
}

std::vector<MenuLine> HelpMenu()
{
    return {Item("About", "info_24")};
}

std::vector<MenuLine> DeviceListMenu(const MenuState& s)
{
    std::vector<MenuLine> m{Item("Scan Network", "NetScn_24")};
    if (s.realDevices) {
        m.insert(m.end(), {Item("Remove All", "remove"), Sep(), Item("Disconnect All", "NetScn_24"),
                           Item("Reconnect All", "NetScn_24"), Sep(), Item("Scan Hierarchy", "NetScn_24")});
    }
    if (s.debug) {
        m.push_back(Sep());
        m.push_back(Sub("Add Device", "AddDev"));
    }
    return m;
}

bool FullLibraryAccess(const MenuState& s)
{
    return s.manufacturer || s.superUserProduct;
}

bool IsLibraryEntry(const std::string& text)
{
    static const char* const kEntries[] = {"Preset Library", "Export Speaker to File", "Speaker Manager",
                                           "Speaker Library"};
    return std::any_of(std::begin(kEntries), std::end(kEntries), [&](const char* e) { return text == e; });
}

bool MayUseLibraryEntry(const MenuState& s, const std::string& text)
{
    if (!s.deviceExists || !IsLibraryEntry(text))
        return false;
    const bool speakers = s.speakerCount != 0;
    if (FullLibraryAccess(s))
        return text == "Preset Library" || speakers;
    if (text == "Preset Library")
        return s.userCanEditPresetLibrary;
    if (text == "Speaker Library")
        return speakers && s.userCanEditSpeakerLibrary;
    return false;
}

std::vector<MenuLine> DeviceMenu(const MenuState& s)
{
    if (!s.deviceExists)
        return {};
    std::vector<MenuLine> m{Item("Edit", "pen_24")};
    if (s.debug) {
        m.push_back(Item("Show Info", "info_24"));
        m.push_back(Item("Edit Objects", "pen_24"));
    }
    m.insert(m.end(), {Sep(), Item("Export Preset to File", "save"), Item("Import Preset from File", "open")});
    if (MayUseLibraryEntry(s, "Preset Library"))
        m.push_back(Sub("Preset Library", "libover_24"));
    if (FullLibraryAccess(s) && s.speakerCount != 0) {
        m.push_back(Sep());
        m.push_back(Sub("Export Speaker to File", "save"));
        m.push_back(Item("Speaker Manager", ""));
    }
    if (MayUseLibraryEntry(s, "Speaker Library"))
        m.push_back(Sub("Speaker Library", "libover_24"));
    m.insert(m.end(), {Sep(), Item("Export Device Setting", "save"), Item("Import Device Setting", "open")});
    return m;
}

std::vector<std::string> Texts(const std::vector<MenuLine>& lines)
{
    std::vector<std::string> t;
    for (const MenuLine& l : lines)
        t.push_back(l.kind == MenuLine::SEPARATOR ? "-" : l.kind == MenuLine::SUBMENU ? l.text + ">" : l.text);
    return t;
}

} // namespace MainMenuRules

const std::vector<std::pair<int, std::string>>& DebugLevelEntries()
{
    static const std::vector<std::pair<int, std::string>> kEntries{{0, "None"},     {1, "EMERGE"},  {2, "Alert"},
                                                                   {3, "Critical"}, {4, "Warning"}, {5, "Note"},
                                                                   {6, "Info"},     {7, "Debug"}};
    return kEntries;
}

int DebugLevelIndex(int level)
{
    return std::clamp(level, 0, 7);
}
