#pragma once
// What the installation beside the program gives the main window, which owns
// this part: the start-up loading of the installed XML files (virtual
// objects, object lists, group objects, GUI descriptions, style and the
// device-type table), the screen templates and the table it fills, the
// program's style, and the conversion of old GUI lists into one file per
// screen. The loading runs on the start-up job and hands what touches
// windows to the GUI thread; the tables are read on the GUI thread once it
// has ended.

#include "app/ProgramStyle.h"
#include "app/core/ProductNames.h"
#include "guiobjects/DeviceControlMap.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}
class AppPrompts;
class CFactory;
class ObjectList;
class Orvilla3;
struct ProductModule;
struct ProductScreen;

class MainInstalled {
public:
    MainInstalled(Orvilla3& main, AppPrompts& prompts);
    MainInstalled(const MainInstalled&) = delete;
    MainInstalled& operator=(const MainInstalled&) = delete;

    void LoadingXMLFiles();
    int ImportVirtualObjects(int& step, int total);
    int ImportObjectList(int& step, int total);
    int ImportGroupObjects(int& step, int total);
    int ImportGUIs(int& step, int total);
    // A listed file: the name as listed, its size and the time of its last change.
    struct GuiFileRecord {
        std::string name;
        std::int64_t size = 0;
        std::filesystem::file_time_type time;
        // "FI: <name>  <size> bytes <date time>\n"
        std::string ToString() const;
    };
    // (lower-case name, record) in listing order.
    using GuiFileMap = std::vector<std::pair<std::string, GuiFileRecord>>;
    // False when the folder cannot be listed; else the files (not those of
    // sub-folders) that match one of the blank-separated patterns, and the sub-folders.
    static bool FindGuiFiles(const std::string& folder, const std::string& patterns, GuiFileMap& files,
                             GuiFileMap& folders);
    // Converts the old lists found beside the program into one file per
    // screen in its folder "temp", and tells the user what it converted.
    void ImportOldGui();
    // A name relative to the program folder; -1 when the list is not there,
    // else the number of screen files written.
    int ImportOldGuiList(const std::string& fileName, const std::string& guiKind, const std::string& userMode);
    // The virtual object list once the loading read it, else null.
    ObjectList* GetVirtualObjectList() const { return VirtualObjectList.load(); }
    std::string GetDspTypeName(int typeId) const;

    // The device-type table, which everything reads, and the names of the
    // types whose devices the SuperUser level may edit (filled with it).
    void LoadProductNames();
    PRODUCTNAMES& GetProductNames() { return productNames; }
    const PRODUCTNAMES& GetProductNames() const { return productNames; }
    std::vector<std::string>& SuperUserTypes() { return superUserTypes; }
    const std::vector<std::string>& SuperUserTypes() const { return superUserTypes; }
    void CheckGUIs();
    // The screen templates read from the installed GUI descriptions, which
    // GetTemplateFactory and CheckGUIs look screens up in.
    DeviceControlMap& Templates() { return guiTemplates; }
    CFactory* GetTemplateFactory(const std::string& productName, int kind, int typeId);
    // The DSP-module table and the screens of the loaded GUI descriptions as
    // the product manager lists them.
    std::vector<ProductModule> ProductModuleTable() const;
    std::vector<ProductScreen> ProductScreenList();
    // The DSP modules by device type id, in the order the lists were read; an
    // id may occur twice, lookups take the first.
    struct DspModule {
        std::string name;
        int typeId = 0;
    };
    // Adds a module as the loading does for each object list it read.
    void AddDspModule(int typeId, const std::string& name);
    std::vector<std::pair<int, DspModule>> DspModules() const;

    void LoadStyle();
    // Stores the text and the skip-slider flag, then LoadStyle.
    void SetStyleText(const std::string& style, bool skipSlider);
    // Reads (or writes) the program's colours, "Button" and "Logo" of a style element.
    void XmlizeStyle(pugi::xml_node& style, bool storing);
    ProgramStyle& GetProgramStyle() { return programStyle; }
    const ProgramStyle& GetProgramStyle() const { return programStyle; }

private:
    Orvilla3& main;
    AppPrompts& prompts;
    std::vector<std::string> superUserTypes;
    DeviceControlMap guiTemplates;
    PRODUCTNAMES productNames;
    // The style text last handed to SetStyleText and its skip-slider flag
    // (set from the loading job, read on the GUI thread).
    std::mutex styleLock;
    std::string styleText;
    bool styleSkipSlider = false;
    ProgramStyle programStyle;
    // Set by the loading job: the object list of device 0 in the dispatcher.
    std::atomic<ObjectList*> VirtualObjectList{nullptr};
    mutable std::mutex dspModuleLock;
    std::vector<std::pair<int, DspModule>> dspModules;
    // How many object-list templates there were when the running loading
    // job began: a type it reads again replaces one of these in place.
    int templatesBeforeLoading = 0;
};
