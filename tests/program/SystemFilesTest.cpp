// Systems stored and loaded through the program as `main` composes it: the
// devices added offline from the device list, the groups the group management
// makes, the system file written and read back, in the full and the lite
// layout.
#include "ProgramFixture.h"

#include "app/TempStatusC.h"
#include "app/ViewEditorCallbacks.h"
#include "app/core/UserSettings.h"
#include "devices/CDeviceHandler.h"
#include "devices/DUID.h"
#include "model/ObjectKey.h"
#include "system/ui/DevicePanesWidget.h"
#include "system/ui/GroupTabBar.h"

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <fstream>
#include <iterator>

namespace program {
namespace {

constexpr const char* kStoreQuestion = "Do you want to store the system?";

std::uint32_t Key(int cls, int obj)
{
    return ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj));
}

CDispatchBase& Model(Orvilla3& w)
{
    return static_cast<DeviceSystem&>(w).GetDispatcher();
}

std::vector<int> Ints(Orvilla3& w, int id, int cls, int obj)
{
    std::vector<int> v;
    Model(w).GetValues<int>(static_cast<std::uint32_t>(id), Key(cls, obj), v);
    return v;
}

// What a control of a device's or a group's screen does when the user moves it.
void SetByControl(Orvilla3& w, int id, int cls, int obj, int value)
{
    const std::uint32_t k = Key(cls, obj);
    Model(w).SetValue<int>(static_cast<std::uint32_t>(id), &k, std::vector<int>{value}, 0, nullptr);
}

// The entries of a menu of the menu bar, or of a submenu below it, as the
// user sees them when it opens.
QMenu* OpenMenu(Orvilla3& w, const std::vector<std::string>& path)
{
    QMenu* menu = w.menuBar()->findChild<QMenu*>(QString::fromStdString(path.front() + "Menu"));
    if (!menu)
        return nullptr;
    emit menu->aboutToShow();
    for (std::size_t i = 1; i < path.size() && menu; ++i) {
        QMenu* sub = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().toStdString() == path[i] && a->menu())
                sub = a->menu();
        menu = sub;
        if (menu)
            emit menu->aboutToShow();
    }
    return menu;
}

std::vector<std::string> Entries(QMenu* menu)
{
    std::vector<std::string> out;
    if (menu)
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                out.push_back(a->text().toStdString());
    return out;
}

// Clicks the entry of the menu at path; false when it is not there.
bool ClickMenu(Orvilla3& w, const std::vector<std::string>& path, const std::string& entry)
{
    if (QMenu* menu = OpenMenu(w, path))
        for (QAction* a : menu->actions())
            if (a->text().toStdString() == entry && !a->menu()) {
                a->trigger();
                return true;
            }
    return false;
}

bool ClickToolbar(Orvilla3& w, const std::string& label)
{
    if (QToolBar* bar = w.GetToolBar())
        for (QAction* a : bar->actions())
            if (a->text().toStdString() == label) {
                a->trigger();
                return true;
            }
    return false;
}

// The device list's pop-up menu, "Add Device" and its entry for the product.
bool AddOfflineDevice(Orvilla3& w, const std::string& product)
{
    QTreeWidget* tree = w.GetDevicePanes()->DeviceTree();
    bool added = false;
    QTimer::singleShot(0, &w, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) {
            ADD_FAILURE() << "the device list's menu did not open";
            return;
        }
        for (QAction* a : popup->actions())
            if (a->text() == "Add Device" && a->menu()) {
                emit a->menu()->aboutToShow();
                for (QAction* entry : a->menu()->actions())
                    if (entry->text().toStdString() == "Add Device: " + product) {
                        entry->trigger();
                        added = true;
                    }
            }
        popup->close();
    });
    emit tree->customContextMenuRequested(QPoint(4, 4));
    return added;
}

// A group made through the group management, the way the device view asks
// for it: an add entry for a one-channel group, then each device's channel 0
// joins. The group's id, or -1.
int MakeGroup(Orvilla3& w, const std::string& name, const std::vector<int>& devices)
{
    const ViewEditorCallbacks* cb = w.GetViewEditorCallbacks();
    if (!cb || !cb->WhenAddEntry || !cb->WhenGroupCommand)
        return -1;
    DUID uid;
    DUID::Make(&uid, "G1CH");
    NewBar_Group entry;
    entry.text = "Group1CH";
    entry.typeId = 1103;
    entry.name = name;
    for (int i = 0; i < 4; ++i)
        entry.uid[static_cast<std::size_t>(i)] = uid.Word(i);
    cb->WhenAddEntry(entry);
    if (entry.devId <= 0)
        return -1;
    _GroupInfoGui record;
    record.TypeName = "Group1CH";
    record.Name = entry.name;
    record.uid = uid;
    for (int d : devices) {
        _GROUP_COMMAND_PARAM p;
        p.id = d;
        p.info = record;
        p.channel = 0;
        p.result = 77;
        cb->WhenGroupCommand(0, p);
        EXPECT_EQ(p.result, 0) << "device " << d << " did not join " << name;
    }
    return entry.devId;
}

int FindGroupByName(Orvilla3& w, const std::string& name)
{
    for (int i = 0; i < w.GetGroupCount(); ++i)
        if (w.GetGroup(i).GetInfo().UserName == name)
            return w.GetGroup(i).GetGroupId();
    return -1;
}

std::vector<int> MembersOf(Orvilla3& w, int groupid)
{
    std::vector<int> m;
    if (CGroupHandler2* g = w.FindGroupHandler(groupid))
        g->GetMembers(m);
    return m;
}

CDeviceHandler* FindByName(Orvilla3& w, const std::string& name)
{
    for (int i = 0; i < w.GetDeviceCount(); ++i)
        if (w.GetDevice(i).GetInfo().UserName == name)
            return &w.GetDevice(i);
    return nullptr;
}

class SystemFilesTest : public ProgramTest, public ::testing::WithParamInterface<bool> {
protected:
    SystemFilesTest()
    {
        // Offline devices are added at the debug level.
        login->mode = 0;
        login->debug = true;
        login->password = "kaprit470";
        prompts.answer = true;
        prompts.answers[kStoreQuestion] = false;
        prompts.saveAs = home / "stage.dsy";
        prompts.openFile = home / "stage.dsy";
        if (GetParam()) {
            // The user's setting of an earlier run: the lite layout.
            UserSettings settings;
            settings.liteMode = true;
            std::string error;
            EXPECT_TRUE(settings.StoreSettings(home / "config.bin", &error)) << error;
        }
    }
    bool Lite() const { return GetParam(); }
};

TEST_P(SystemFilesTest, OfflineDevicesAndTheirGroupComeBackFromTheSystemFile)
{
    bool ran = false;
    RunProgram([&](Orvilla3& w) {
        ran = true;
        ASSERT_EQ(w.GetDeviceCount(), 0);
        ASSERT_TRUE(AddOfflineDevice(w, "Vorn24"));
        ASSERT_TRUE(AddOfflineDevice(w, "Vorn44-SP"));
        ASSERT_EQ(w.GetDeviceCount(), 2);
        const int a = w.GetDevice(0).GetDevId(), b = w.GetDevice(1).GetDevId();
        const std::string nameA = w.GetDevice(0).GetInfo().UserName, nameB = w.GetDevice(1).GetInfo().UserName;
        DevicePanesWidget* panes = w.GetDevicePanes();
        for (int d : {a, b}) {
            EXPECT_FALSE(w.FindDevice(d)->IsRealDevice());
            EXPECT_GE(panes->TabIndex(d), 0) << "an offline device has its page";
            EXPECT_EQ(panes->FindTreeRow(d), -1) << "and no node in the device tree";
        }
        // The last one added is selected: the File menu offers its device menu.
        const std::vector<std::string> deviceMenu = Entries(OpenMenu(w, {"File", "Device"}));
        ASSERT_FALSE(deviceMenu.empty());
        EXPECT_EQ(deviceMenu.front(), "Edit");
        EXPECT_EQ(deviceMenu.back(), "Import Device Setting");
        // An entry of it opens its window, though the device has no tile.
        std::string shownTitle;
        QTimer::singleShot(0, &w, [&] {
            if (QWidget* dlg = QApplication::activeModalWidget()) {
                shownTitle = dlg->windowTitle().toStdString();
                dlg->close();
            }
        });
        ASSERT_TRUE(ClickMenu(w, {"File", "Device"}, "Show Info"));
        EXPECT_FALSE(shownTitle.empty()) << "the device's information window did not open";

        // An output gain of one, an output mute of the other, and a group of
        // the two with its gain.
        SetByControl(w, a, 26, 10, -35);
        SetByControl(w, b, 22, 14, 1);
        const int g = MakeGroup(w, "Stage", {a, b});
        ASSERT_GT(g, 0);
        EXPECT_EQ(MembersOf(w, g), (std::vector<int>{a, b}));
        SetByControl(w, g, 62003, 10, -60);
        EXPECT_EQ(Ints(w, a, 100, 11), std::vector<int>{-60}) << "the group value reached the first device";
        EXPECT_EQ(Ints(w, b, 100, 11), std::vector<int>{-60}) << "and the second";

        ASSERT_TRUE(ClickMenu(w, {"File"}, "Export System"));
        ASSERT_TRUE(std::filesystem::exists(home / "stage.dsy"));
        if (Lite()) {
            EXPECT_EQ(w.FindPane("GroupManager"), nullptr);
            EXPECT_EQ(OpenMenu(w, {"System"}), nullptr) << "the lite layout has no System menu";
        } else {
            ASSERT_TRUE(ClickMenu(w, {"System"}, "Clear System"));
            EXPECT_EQ(w.GetDeviceCount(), 0) << "offline devices go with the system";
            EXPECT_EQ(w.GetGroupCount(), 0);
        }
        ASSERT_TRUE(ClickToolbar(w, "Import System"));

        ASSERT_EQ(w.GetDeviceCount(), 2);
        CDeviceHandler* backA = FindByName(w, nameA);
        CDeviceHandler* backB = FindByName(w, nameB);
        ASSERT_NE(backA, nullptr);
        ASSERT_NE(backB, nullptr);
        EXPECT_EQ(backA->GetInfo().Type, 112);
        EXPECT_EQ(backB->GetInfo().Type, 120);
        EXPECT_EQ(backA->GetInfo().DevName, "Vorn24");
        EXPECT_EQ(Ints(w, backA->GetDevId(), 26, 10), std::vector<int>{-35});
        EXPECT_EQ(Ints(w, backB->GetDevId(), 22, 14), std::vector<int>{1});
        EXPECT_GE(panes->TabIndex(backA->GetDevId()), 0);
        const int back = FindGroupByName(w, "Stage");
        ASSERT_GT(back, 0) << "the group came back from the devices' tables";
        EXPECT_EQ(MembersOf(w, back), (std::vector<int>{backA->GetDevId(), backB->GetDevId()}));
        EXPECT_EQ(Ints(w, back, 62003, 10), std::vector<int>{-60});
        EXPECT_EQ(Ints(w, backB->GetDevId(), 100, 11), std::vector<int>{-60});
        if (!Lite()) {
            auto* tabs = w.FindPane("GroupManager")->findChild<GroupTabBar*>();
            ASSERT_NE(tabs, nullptr);
            ASSERT_GE(tabs->TabIndex(back), 0) << "the group is listed in the group pane";
            EXPECT_EQ(tabs->tabText(tabs->TabIndex(back)).toStdString(), "Stage");
        }
        EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front();
        // The loaded system is not empty: the closing question is asked.
        prompts.asked.clear();
    });
    EXPECT_TRUE(ran);
    EXPECT_NE(std::find(prompts.asked.begin(), prompts.asked.end(), kStoreQuestion), prompts.asked.end());
}

INSTANTIATE_TEST_SUITE_P(Layouts, SystemFilesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Lite" : "Full"; });

} // namespace
} // namespace program
