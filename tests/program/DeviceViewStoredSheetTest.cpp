// A sheet stored with its system and brought back into a fresh program: the
// picture's caption, the group's lock, the racks and the objects' boxes in the
// 3D view come back at once, and the file names each group's object list by
// the group and writes no empty rack name.
#include "ProgramFixture.h"
#include "SheetDriving.h"

#include "devices/CDeviceHandler.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/DGroup.h"
#include "deviceview/ui/RackCtrl.h"

#include <QUrl>

#include <pugixml.hpp>

#include <fstream>

namespace program {
namespace storedsheet {

using namespace sheet;

constexpr const char* kRackView =
    "<GUI-Objects><RackCtrl UnitCount=\"4\"><UnitCount>4</UnitCount>"
    "<ScreenSizeV cx=\"0.6\" cy=\"0.4\"/><PosV x=\"0\" y=\"0\"/></RackCtrl></GUI-Objects>";

// The live objects the 3D view draws a box for: every object of the
// editor's list is drawn there (racks, amplifiers and loudspeakers as boxes).
int BoxesIn3D(const Orvilla3Test1& editor)
{
    int n = 0;
    for (const QPointer<DCtrl>& p : editor.objects)
        if (p && (p->GetTypeKeyword() == "RackCtrl" || p->GetDevId() > 0) && p->GetTypeKeyword() != "GroupCtrl")
            ++n;
    return n;
}

// What a stored file says of the sheet: the group's head uid and lock, and
// whether a rack wrote a name element.
struct StoredSheet {
    int headUid = 0;
    std::string groupLocked;
    bool rackNamed = true;
    bool rackFound = false;
};

StoredSheet ReadStored(const std::filesystem::path& file)
{
    StoredSheet s;
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str()))
        return s;
    const pugi::xml_node group = doc.select_node("//group").node();
    s.headUid = group.select_node("head/objectlist/head/deviceinfo/uid").node().text().as_int();
    s.groupLocked = group.select_node("gui/GroupCtrl/Locked").node().text().as_string();
    const pugi::xml_node rack = doc.select_node("//GUI-Objects/RackCtrl").node();
    s.rackFound = !rack.empty();
    s.rackNamed = !rack.child("Name").empty();
    return s;
}

using DeviceViewStoredSheetTest = DebugLevelTest;

TEST_F(DeviceViewStoredSheetTest, AnImportedSheetShowsCaptionsLocksAndBoxesAtOnceAndStoresGroupsByTheirIds)
{
    ASSERT_TRUE(StartDevices({{"127.1.93.2", 112}, {"127.1.93.3", 125}}));
    int storedGroupId = 0;

    int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        Orvilla3Test1& editor = *w.GetViewEditor();
        PropertiesWindow& pane = editor.PropsWindow();
        QTest::mouseClick(editor.Toolbar().widgetForAction(editor.ToolbarAction("Import from System")), Qt::LeftButton);
        ASSERT_TRUE(RunEventsUntil([&] { return BoxesIn3D(editor) == 2; })) << "the devices are placed";

        // A picture named by the user, a locked group and a rack from a stored view.
        const float s = editor.Canvas().scale;
        ASSERT_TRUE(ChooseFromAddMenu(editor, QPoint(int(1 * s), int(4 * s)), {"Add Primitives", "Add Bitmap"}));
        BildCtrl* picture = ObjectsOf<BildCtrl>(editor).at(0);
        DParentCtrl::Selection one{QPointer<DCtrl>(picture)};
        editor.Canvas().SelectObjects(&one);
        TypeInto(RowEditor<QLineEdit>(pane, "Name"), "Stage plan");
        ASSERT_EQ(picture->Caption().GetName(), "Stage plan");

        ASSERT_TRUE(ChooseFromAddMenu(editor, QPoint(int(4 * s), int(1 * s)), {"Add Group", "Add DefaultGroup"}));
        DGroup* group = ObjectsOf<DGroup>(editor).at(0);
        storedGroupId = group->GetDevId();
        ASSERT_GT(storedGroupId, 0);
        one = {QPointer<DCtrl>(group)};
        editor.Canvas().SelectObjects(&one);
        ASSERT_TRUE(ClickOption(pane, "Lock"));
        ASSERT_TRUE(group->IsLocked());

        const std::filesystem::path view = home / "rack.xml";
        std::ofstream(view) << kRackView;
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(QString::fromStdString(view.string()))});
        ASSERT_TRUE(DropOnSheet(editor, file, QPoint(int(6 * s), int(3 * s))));
        ASSERT_EQ(ObjectsOf<RackCtrl>(editor).size(), 1u);

        prompts.saveAs = home / "stage.dsy";
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Export System"));
    });
    ASSERT_EQ(result, 0);
    const StoredSheet first = ReadStored(home / "stage.dsy");
    EXPECT_EQ(first.headUid, storedGroupId) << "the group's list is named by its group";
    EXPECT_EQ(first.groupLocked, "true");
    EXPECT_TRUE(first.rackFound);
    EXPECT_FALSE(first.rackNamed) << "a rack without a name writes none";

    result = RunProgram([&](Orvilla3& w) {
        Orvilla3Test1& editor = *w.GetViewEditor();
        PropertiesWindow& pane = editor.PropsWindow();
        prompts.openFile = home / "stage.dsy";
        QTest::mouseClick(ToolbarButton(w, "Import System"), Qt::LeftButton);
        ASSERT_TRUE(RunEventsUntil([&] {
            return ObjectsOf<DGroup>(editor).size() == 1 && ObjectsOf<BildCtrl>(editor).size() == 1 &&
                   ObjectsOf<RackCtrl>(editor).size() == 1;
        }));
        // The devices' and the rack's boxes, with no further step of the user's.
        EXPECT_TRUE(RunEventsUntil([&] { return BoxesIn3D(editor) == 3; })) << BoxesIn3D(editor);

        BildCtrl* picture = ObjectsOf<BildCtrl>(editor)[0];
        EXPECT_EQ(picture->GetName(), "Stage plan");
        EXPECT_EQ(picture->Caption().GetName(), "Stage plan") << "the caption shows the name";
        EXPECT_TRUE(picture->Caption().isVisibleTo(&editor.Canvas()));
        // "Show Name" hides the caption and shows it again.
        DParentCtrl::Selection one{QPointer<DCtrl>(picture)};
        editor.Canvas().SelectObjects(&one);
        ASSERT_TRUE(ClickOption(pane, "Show Name"));
        EXPECT_FALSE(picture->Caption().isVisibleTo(&editor.Canvas()));
        ASSERT_TRUE(ClickOption(pane, "Show Name"));
        EXPECT_TRUE(picture->Caption().isVisibleTo(&editor.Canvas()));

        EXPECT_NEAR(ObjectsOf<RackCtrl>(editor)[0]->logicalRect.left, 6.0, 0.01) << "the rack at its place";
        DGroup* group = ObjectsOf<DGroup>(editor)[0];
        EXPECT_TRUE(group->IsLocked()) << "the group keeps its lock";
        one = {QPointer<DCtrl>(group)};
        editor.Canvas().SelectObjects(&one);
        auto* lock = RowEditor<QCheckBox>(pane, "Lock");
        ASSERT_NE(lock, nullptr);
        EXPECT_TRUE(lock->isChecked());

        prompts.saveAs = home / "again.dsy";
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Export System"));
        const StoredSheet again = ReadStored(home / "again.dsy");
        EXPECT_EQ(again.headUid, group->GetDevId());
        EXPECT_EQ(again.groupLocked, "true");
        EXPECT_TRUE(again.rackFound);
        EXPECT_FALSE(again.rackNamed);
    });
    EXPECT_EQ(result, 0);
}

} // namespace storedsheet
} // namespace program
