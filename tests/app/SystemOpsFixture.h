#pragma once
// The main window with the installed object lists as templates, a recording
// device view editor, answered prompts and a recorded progress and status
// display; the Qt event loop is the GUI thread.

#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "devices/CDeviceHandler.h"
#include "devices/GuiLocalLoop.h"
#include "foundation/ui/QtGuiThread.h"
#include "model/ObjectXml.h"

#include "AppTestSupport.h"
#include "InstalledTemplates.h"
#include "TestEvents.h"
#include "WindowTemplates.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>


// The main window under test as the program's one window: its waits run
// a Qt event loop (so queued window steps are served meanwhile), and its
// device view and prompts are the test's own.
template <class Main, class Editor, class Prompts>
void AttachTestWindow(Main& main, PasswordDlg2C& login, Editor& editor, Prompts& prompts)
{
    SetGuiLocalLoop([](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    });
    g_LoginDlg = &login;
    g_MainWindow = &main;
    main.System().SetViewItems(&editor);
    main.SystemOps().SetDeviceViewEditor(&editor);
    main.SystemOps().SetSystemPrompts(&prompts);
}

// Clearing and removing pause only briefly between steps: no one watches.
inline MainSystemOps::Pauses BriefSystemOpPauses()
{
    MainSystemOps::Pauses p;
    p.clear = std::chrono::milliseconds(1);
    p.removeStep = std::chrono::milliseconds(1);
    p.removeEnd = std::chrono::milliseconds(20);
    return p;
}

class OpsMain;

// The device view editor as the operations see it: records the clearing
// calls, hands its device items to the remove callback as the real one does,
// and writes and reads its items by device name in the system file.
class RecordingEditor : public DeviceViewEditorOps, public DeviceViewItems {
public:
    // The window is set once it exists (the editor is built before it).
    Orvilla3* main = nullptr;
    std::set<int> items;
    std::vector<std::string> calls;
    std::vector<bool> mouseIgnoredInCalls;

    void ClearAll(bool clear) override
    {
        calls.push_back(clear ? "ClearAll 1" : "ClearAll 0");
        mouseIgnoredInCalls.push_back(main->IsMouseIgnored());
        const std::vector<int> ids(items.begin(), items.end());
        if (WhenRemoveDevices)
            WhenRemoveDevices(ids, clear);
    }
    void RemoveVirtualDeviceObjects() override
    {
        calls.push_back("RemoveVirtual");
        mouseIgnoredInCalls.push_back(main->IsMouseIgnored());
        for (auto it = items.begin(); it != items.end();) {
            const CDeviceHandler* h = main->System().FindDevice(*it);
            it = h && !h->IsRealDevice() ? items.erase(it) : std::next(it);
        }
    }
    std::set<int> GetShownDeviceIds() const override { return items; }
    void BindRemoveDevices(RemoveDevices remove) override { WhenRemoveDevices = std::move(remove); }
    RemoveDevices WhenRemoveDevices;

    // A virtual device added to the window and shown in the view; its id or -1.
    int AddShown(const std::string& name, int type, const std::string& devName = {})
    {
        DeviceInfo info;
        info.Type = type;
        info.DevName = devName;
        info.UserName = name;
        if (main->System().GUI_AddDevice(info, true) != 0)
            return -1;
        items.insert(info.DevId);
        return info.DevId;
    }
    // A one-channel group added to the window; its id or -1.
    int AddGroup(const std::string& name)
    {
        GroupInfo d;
        d.Type = 1102;
        d.TypeName = "Group1CH";
        d.UserName = name;
        return main->System().GUI_AddGroup(d) == 0 ? d.groupid : -1;
    }

    int FindByDevId(int devId) const override { return items.count(devId) ? 0 : -1; }
    std::vector<int> GetGuiParams(int) const override { return {}; }
    void UpdateFromMap(const std::vector<int>&) override {}
    void RemoveDevId(int devId) override { items.erase(devId); }
    void AddDeviceAt(const DeviceInfo& info, const std::vector<int>&) override { items.insert(info.DevId); }
    std::string ToXml() const override
    {
        std::string out = "<GUI-Objects>";
        for (int id : items)
            if (const CDeviceHandler* h = main->System().FindDevice(id))
                out += "<Device name=\"" + h->GetInfo().UserName + "\"/>";
        return out + "</GUI-Objects>";
    }
    int ParseXML(const pugi::xml_node& gui) override
    {
        for (pugi::xml_node d : gui.children("Device")) {
            const std::string name = d.attribute("name").value();
            for (int id : main->System().GetDeviceIds())
                if (main->System().FindDevice(id)->GetInfo().UserName == name)
                    items.insert(id);
        }
        return 0;
    }
};

class AnsweredSystemPrompts : public SystemPrompts {
public:
    Answer answer = Cancel;
    std::filesystem::path file;
    std::vector<std::string> asked;
    std::vector<std::string> selectorTitles;
    Answer AskYesNoCancel(const std::string& text) override
    {
        asked.push_back(text);
        return answer;
    }
    std::filesystem::path SelectSystemFile(const std::string& title, bool) override
    {
        selectorTitles.push_back(title);
        return file;
    }
};

class OpsMain : public Orvilla3 {
public:
    using Orvilla3::Orvilla3;
    using Orvilla3::productNames;
    using Orvilla3::transportPool;

    // Recorded from any thread.
    std::vector<std::string> Progress() const
    {
        std::lock_guard<std::mutex> g(lock);
        return progress;
    }
    void ShowProgress(int total, const std::string& text) override
    {
        std::lock_guard<std::mutex> g(lock);
        progress.push_back("show " + std::to_string(total) + " " + text);
        mouseIgnoredInProgress = IsMouseIgnored();
        treeUpdatesInProgress = System().GetTreeUpdates();
    }
    void CloseProgress() override
    {
        std::lock_guard<std::mutex> g(lock);
        progress.push_back("close");
    }
    void SetStatus(const std::string& text, int ms, std::uint32_t rgb) override
    {
        char colour[8];
        std::snprintf(colour, sizeof colour, "%06X", rgb & 0xFFFFFFu);
        status.push_back(text + "/" + std::to_string(ms) + "/" + colour);
    }
    int ExecDialog(QDialog& dialog) override { return onDialog ? onDialog(dialog) : QDialog::Rejected; }
    // The speaker windows (changed speakers before a clear or removal) end at
    // once; their titles are recorded.
    void RunSpeakerWindow(QDialog& dialog) override { speakerWindows.push_back(dialog.windowTitle().toStdString()); }
    void SendLoadedSystemToNetwork() override
    {
        ++sentToNetwork;
        Orvilla3::SendLoadedSystemToNetwork();
    }
    ScanDialogServices ScanServices() override
    {
        ScanDialogServices s = Orvilla3::ScanServices();
        // No adapter, no found device: the dialogs open without scanning.
        s.adapters = [] { return std::vector<std::string>{}; };
        s.pingList = [] { return std::vector<std::string>{}; };
        return s;
    }

    mutable std::mutex lock;
    std::vector<std::string> progress;
    bool mouseIgnoredInProgress = false;
    bool treeUpdatesInProgress = true;
    std::vector<std::string> status;
    std::function<int(QDialog&)> onDialog;
    int sentToNetwork = 0;
    std::vector<std::string> speakerWindows;
};

class SystemOpsTest : public ::testing::Test {
protected:
    SystemOpsTest() : home("systemops"), main(prompts)
    {
        editor.main = &main;
        oldMaker = g_ManufacturerName;
        g_ManufacturerName = "Veltano";
        main.System().SetManufacturerName(g_ManufacturerName);
        oldLevel = LogLevel.load();
        LogLevel = LOG_DEBUG;
        AttachTestWindow(main, login, editor, answers);
        main.SystemOps().SetPauses(BriefSystemOpPauses());
        for (int type : {112, 114})
            AddTemplate(type);
        AddInstalledGroupTemplates(main.System());
        main.System().DeviceInit();
        main.System().GroupInit();
    }
    ~SystemOpsTest() override
    {
        // A shown window runs the start-up load, whose window steps need the
        // event loop: serve it until the pool is idle.
        EXPECT_TRUE(WaitUntil([this] { return main.GetWorker().Unfinished() == 0; }, kTestWaitLong))
            << "the window's jobs did not end";
        main.GetWorker().Finish();
        main.System().ClearGroups();
        g_LoginDlg = nullptr;
        g_ManufacturerName = oldMaker;
        LogLevel = oldLevel;
    }
    void TearDown() override { g_MainWindow = nullptr; }

    void AddTemplate(int type) { ASSERT_TRUE(AddInstalledTemplate(main.System(), type)) << type; }
    // A virtual device shown in the device view; its id or -1.
    int AddShown(const std::string& name, int type = 114) { return editor.AddShown(name, type); }
    int AddGroup(const std::string& name) { return editor.AddGroup(name); }
    std::vector<std::string> DeviceNames()
    {
        std::vector<std::string> names;
        for (int id : main.System().GetDeviceIds())
            names.push_back(main.System().FindDevice(id)->GetInfo().UserName);
        return names;
    }
    std::vector<std::string> GroupNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < main.System().GetGroupCount(); ++i)
            names.push_back(main.System().GetGroup(i).GetInfo().UserName);
        return names;
    }

    std::string oldMaker;
    int oldLevel = 0;
    ProgramDirScope home;
    QtGuiThread gui;
    PasswordDlg2C login;
    RecordingPrompts prompts;
    AnsweredSystemPrompts answers;
    // Outlives the window, whose closing still takes items out of it.
    RecordingEditor editor;
    OpsMain main;
};
