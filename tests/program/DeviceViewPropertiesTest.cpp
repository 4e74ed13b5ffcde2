// The device view's property pane in the running program: the devices placed
// on the sheet are renamed and told to signal from their rows, which the
// devices receive; several selected devices are lined up from one row; a
// planned (virtual) device offers its merge, which opens the merger; with
// nothing selected the pane sets the sheet and ignores what the sheet cannot
// take.
#include "CommaLocale.h"
#include "ProgramFixture.h"
#include "SheetDriving.h"
#include "app/MainDrags.h"
#include "app/MainRenamer.h"

#include "devices/CDeviceHandler.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PropertiesWindow.h"
#include "library/ui/MergerC.h"

#include <QAbstractSpinBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace program {
namespace {

using namespace sheet;

constexpr const char* kFirstAt = "127.1.90.2";
constexpr const char* kSecondAt = "127.1.90.3";

class DeviceViewPropertiesTest : public ProgramTest {
protected:
    DeviceViewPropertiesTest()
    {
        prompts.answer = true;
        prompts.answers["Do you want to store the system?"] = false;
    }
    static DCtrl* ObjectOf(Orvilla3Test1& editor, int devId)
    {
        const int i = editor.FindByDevId(devId);
        return i >= 0 && i < static_cast<int>(editor.objects.size())
                   ? editor.objects[static_cast<std::size_t>(i)].data()
                   : nullptr;
    }
    static void Select(Orvilla3Test1& editor, std::vector<DCtrl*> list)
    {
        DParentCtrl::Selection s(list.begin(), list.end());
        editor.Canvas().SelectObjects(&s);
    }
    static QStringList Labels(PropertiesWindow& pane)
    {
        QStringList out;
        for (int r = 0; r < pane.Grid().rowCount(); ++r)
            out << pane.Grid().item(r, PropertiesWindow::COL_TYPE)->text();
        return out;
    }
    static std::vector<dspemu::RecordedEntry> Writes(dspemu::EmuDevice& d, std::size_t from, int cls, int obj)
    {
        std::vector<dspemu::RecordedEntry> out;
        const auto all = d.Record().Snapshot();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].Command() == ASP_CMD_WRITE && all[i].cls == cls && all[i].obj == obj)
                out.push_back(all[i]);
        return out;
    }
};

} // namespace

TEST_F(DeviceViewPropertiesTest, RowsOfTheSelectedDevicesReachTheDevicesAndTheMerger)
{
    ASSERT_TRUE(StartDevices({{kFirstAt, 112}, {kSecondAt, 112}}));
    dspemu::EmuDevice& first = *devices[0];
    dspemu::EmuDevice& second = *devices[1];
    bool ran = false;
    RunProgram([&](Orvilla3& w) {
        ran = true;
        ASSERT_TRUE(ConnectDevices(w));
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        PropertiesWindow& pane = editor->PropsWindow();
        const int a = DeviceAt(w, kFirstAt)->GetDevId();
        const int b = DeviceAt(w, kSecondAt)->GetDevId();
        for (auto [id, at] : {std::pair{a, QPoint(100, 100)}, std::pair{b, QPoint(100, 300)}}) {
            std::unique_ptr<QMimeData> clip = w.Drags().DeviceDragData(id);
            ASSERT_NE(clip, nullptr);
            ASSERT_TRUE(DropOnSheet(*editor, *clip, at));
        }
        DCtrl* objA = ObjectOf(*editor, a);
        DCtrl* objB = ObjectOf(*editor, b);
        ASSERT_TRUE(objA && objB);

        // One device: renamed from its row, the device hears the new name.
        // The device reports everything it holds as it comes online. The
        // rename comes after that report has reached the program: a name
        // typed while the report is still on its way is shown over by the
        // report's older name (the device itself keeps the typed one).
        ASSERT_TRUE(Delivered(w, kFirstAt));
        QCoreApplication::sendPostedEvents();
        Select(*editor, {objA});
        EXPECT_EQ(Labels(pane).mid(0, 3), QStringList({"Type", "TypeName", "Name"}));
        EXPECT_EQ(pane.FindRow("Merge Device"), -1) << "a found device is merged onto nothing";
        std::size_t mark = first.Record().Snapshot().size();
        TypeInto(RowEditor<QLineEdit>(pane, "Name"), "FOH Left");
        ASSERT_TRUE(WaitUntil([&] { return !Writes(first, mark, 9, 8).empty(); }));
        const auto named = Writes(first, mark, 9, 8).back();
        EXPECT_EQ(std::string(named.payload.begin(), named.payload.end()).substr(0, 8), "FOH Left");
        // The program takes the name from the device's answer, which may come
        // after the emulator has stored the write.
        EXPECT_TRUE(WaitUntil([&] { return w.System().FindDevice(a)->GetInfo().UserName == "FOH Left"; }))
            << w.System().FindDevice(a)->GetInfo().UserName;
        EXPECT_TRUE(WaitUntil([&] { return first.Objects().GetText(9, 8).rfind("FOH Left", 0) == 0; }));
        // "Signaling" tells the device to show itself.
        mark = first.Record().Snapshot().size();
        QTest::mouseClick(RowEditor<QPushButton>(pane, "Signaling"), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return !Writes(first, mark, 7, 10).empty(); }));

        // Both devices: the rows they share; "Left" lines them up, each at its own height.
        Select(*editor, {objA, objB});
        EXPECT_EQ(Labels(pane), QStringList({"Left", "Top", "Lock", "Show Name", "Signaling", "Clear Group"}));
        TypeInto(RowEditor<QAbstractSpinBox>(pane, "Left"), "3.5");
        EXPECT_FLOAT_EQ(objA->logicalRect.left, 3.5f);
        EXPECT_FLOAT_EQ(objB->logicalRect.left, 3.5f);
        EXPECT_FLOAT_EQ(objA->logicalRect.top, 1.0f);
        EXPECT_FLOAT_EQ(objB->logicalRect.top, 3.0f);
        // Under a locale that writes the decimal comma the row takes the comma
        // as well as the dot, and shows the dot.
        {
            CommaLocale comma;
            ASSERT_TRUE(comma.Active()) << CommaLocale::Missing;
            for (auto [typed, left] : {std::pair{"4,5", 4.5f}, std::pair{"3.5", 3.5f}}) {
                TypeInto(RowEditor<QAbstractSpinBox>(pane, "Left"), typed);
                EXPECT_FLOAT_EQ(objA->logicalRect.left, left) << typed;
                EXPECT_FLOAT_EQ(objB->logicalRect.left, left) << typed;
                const QString shown = RowEditor<QAbstractSpinBox>(pane, "Left")->text();
                EXPECT_TRUE(shown.startsWith(QString::number(static_cast<double>(left)))) << shown.toStdString();
            }
        }
        mark = second.Record().Snapshot().size();
        const std::size_t markFirst = first.Record().Snapshot().size();
        QTest::mouseClick(RowEditor<QPushButton>(pane, "Signaling"), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil(
            [&] { return !Writes(first, markFirst, 7, 10).empty() && !Writes(second, mark, 7, 10).empty(); }));

        // A planned device of the same type, added from the sheet's "Add"
        // menu, offers its merge, which opens the merger.
        editor->RefreshDeviceTypes();
        int typeIndex = -1;
        for (std::size_t i = 0; i < editor->deviceTypes.size(); ++i)
            if (editor->deviceTypes[i].TypeName == w.System().FindDevice(a)->GetInfo().DevName)
                typeIndex = static_cast<int>(i);
        ASSERT_GE(typeIndex, 0);
        editor->AddNewDeviceControlCB(QPoint(600, 600), typeIndex);
        DCtrl* planned = nullptr;
        for (const QPointer<DCtrl>& p : editor->objects)
            if (p && p->GetDevId() != a && p->GetDevId() != b && p->GetDevId() != -1)
                planned = p;
        ASSERT_NE(planned, nullptr);
        ASSERT_NE(w.System().FindDevice(planned->GetDevId()), nullptr);
        EXPECT_FALSE(w.System().FindDevice(planned->GetDevId())->IsRealDevice());
        Select(*editor, {planned});
        ASSERT_GE(pane.FindRow("Merge Device"), 0);
        EXPECT_FALSE(w.Renamer().IsMergerOpen());
        QTest::mouseClick(RowEditor<QPushButton>(pane, "Merge Device"), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] {
            return w.Renamer().IsMergerOpen() && w.Renamer().GetMerger() && w.Renamer().GetMerger()->isVisible();
        }));
        if (MergerC* m = w.Renamer().GetMerger())
            m->CloseIfOpen();

        // Nothing selected: the sheet; an empty or zero width is ignored.
        Select(*editor, {});
        EXPECT_EQ(Labels(pane).value(0), "Sheet Width");
        const int before = editor->Canvas().width();
        for (const char* typed : {"", "0"}) {
            TypeInto(RowEditor<QAbstractSpinBox>(pane, "Sheet Width"), typed);
            EXPECT_EQ(editor->Canvas().width(), before) << "'" << typed << "'";
        }
        TypeInto(RowEditor<QAbstractSpinBox>(pane, "Sheet Width"), "15");
        EXPECT_DOUBLE_EQ(editor->Canvas().sheetWidth, 15.0);
        EXPECT_GT(editor->Canvas().width(), before);
    });
    EXPECT_TRUE(ran);
}

TEST_F(DeviceViewPropertiesTest, ANameTakenBackWithEscapeStaysUnsentWhenTheUserClicksElsewhere)
{
    ASSERT_TRUE(StartDevices({{kFirstAt, 112}}));
    dspemu::EmuDevice& dev = *devices[0];
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        PropertiesWindow& pane = editor->PropsWindow();
        const int id = DeviceAt(w, kFirstAt)->GetDevId();
        std::unique_ptr<QMimeData> clip = w.Drags().DeviceDragData(id);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(DropOnSheet(*editor, *clip, QPoint(100, 100)));
        ShowSheet(*editor);
        Select(*editor, {ObjectOf(*editor, id)});
        auto* name = RowEditor<QLineEdit>(pane, "Name");
        ASSERT_NE(name, nullptr);
        const QString before = name->text();
        const std::size_t mark = dev.Record().Snapshot().size();

        // Typed, taken back, and the field left by a click into another row.
        w.activateWindow();
        ASSERT_TRUE(WaitActive(&w));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "Stage Left");
        QTest::keyClick(name, Qt::Key_Escape);
        EXPECT_EQ(name->text(), before) << "Escape left the typed name in the field";
        auto* left = RowEditor<QAbstractSpinBox>(pane, "Left");
        ASSERT_NE(left, nullptr);
        QTest::mouseClick(left, Qt::LeftButton, Qt::NoModifier, QPoint(4, left->height() / 2));
        ASSERT_FALSE(name->hasFocus()) << "the click did not leave the field";

        // A name then confirmed reaches the device alone.
        TypeInto(name, "FOH");
        ASSERT_TRUE(WaitUntil([&] { return !Writes(dev, mark, 9, 8).empty(); }));
        for (const dspemu::RecordedEntry& e : Writes(dev, mark, 9, 8))
            EXPECT_EQ(std::string(e.payload.begin(), e.payload.end()).substr(0, 4), std::string("FOH\0", 4))
                << "the device received a name the user took back";
    });
}

} // namespace program
