#pragma once
// A collection of screens: the program's templates read from the installed
// GUI descriptions, or the screens built for devices. The map owns its
// screens; it is used and destroyed on the GUI thread.

#include "guiobjects/CFactory.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CDispatchBase;

// Result codes of reading a document.
enum GuiDocumentResult : int {
    GUI_DOC_SCREEN_FAILED = -14,
    GUI_DOC_BAD_XML = -15,
    GUI_DOC_NOT_RUN = -19, // the GUI thread did not take the document in time
};

class DeviceControlMap {
public:
    DeviceControlMap() = default;
    DeviceControlMap(const DeviceControlMap&) = delete;
    DeviceControlMap& operator=(const DeviceControlMap&) = delete;
    ~DeviceControlMap() = default;

    // (device type id, screen) in the order added; an id may occur many times.
    std::vector<std::pair<int, std::unique_ptr<CFactory>>> screens;
    CDispatchBase* dispatcher = nullptr;
    std::set<std::string> guiTypes;
    // Why the last document was refused ("<file>, line <n>: ..."); empty
    // when it was not refused for its size.
    std::string lastError;
    // What the last document spent of its budget, and the budget (units of
    // GuiBudget).
    std::size_t lastBudgetSpent = 0;
    std::size_t lastBudget = 0;
    int width = 160;
    int height = 160;
    int columns = 6;

    void SetGuiTypes(const std::vector<std::string>& types) { guiTypes = {types.begin(), types.end()}; }

    // Reads one GUI description document on the GUI thread. 0; -14 when a
    // screen failed (the rest of the document is not read, screens read
    // before stay); -15 when the XML cannot be read (screens completed before
    // the fault stay). Every screen takes fileName as its file and, when it is
    // not empty, as its name. With checkLevel 3 or more a screen of a kind not
    // in guiTypes is dropped with a log line.
    // What the controls ask for is paid from a budget in proportion to the
    // text (GuiBudget): a document past it is refused whole (-14, none of its
    // screens stays) and lastError says where and what was too large.
    int ParseXML(const std::string& text, int flags, int checkLevel, const std::string& fileName);
    // ParseXML on the GUI thread: directly there; from any other thread the
    // document is handed to the GUI thread and the caller waits for the
    // result, at most timeoutMs (-19 when it was not run in time).
    int ParseXMLOnGuiThread(const std::string& text, int flags, int checkLevel, const std::string& fileName,
                            int timeoutMs = 120000);

    // Index of the first matching screen, or -1. Without any: usermode
    // exactly "user", guityp, device type and name equal; with any: guityp and
    // name equal. Case-sensitive.
    int FindGui(int deviceType, const std::string& guiType, const std::string& name, bool any) const;

    int GetCount() const { return static_cast<int>(screens.size()); }
    CFactory* GetScreen(int i) { return screens[static_cast<size_t>(i)].second.get(); }
    void SetCreators(ObjectCreatorRegistry* registry) { creators_ = registry; }

private:
    ObjectCreatorRegistry* creators_ = nullptr; // null: the process's registry
};
