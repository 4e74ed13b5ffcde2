// Device names and planned systems through the program as `main` composes
// it: new devices named from the user's default device name, Tools > "Auto
// Renamer" giving emulated devices that share a name names of their own, and
// a system planned offline merged onto the emulated devices through Tools >
// "Merger".
#include "ScreenHelpers.h"
#include "app/MainRenamer.h"

#include "app/ReceiveConfigC.h"
#include "app/SettingsDialogs.h"
#include "foundation/ASPPacket.h"
#include "library/ui/AutoRenameDlg.h"
#include "library/ui/MergerC.h"
#include "system/ui/DevicePanesWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

namespace program {
namespace renamemerge {

constexpr const char* kNet = "127.1.75.";

// The names written to the device's name object since the record was cleared.
std::vector<std::string> NameWrites(dspemu::EmuDevice& d)
{
    std::vector<std::string> out;
    for (const dspemu::RecordedEntry& e : d.Record().Snapshot())
        if (e.cls == 9 && e.obj == 8 && e.Command() == ASP_CMD_WRITE) {
            const std::string bytes(e.payload.begin(), e.payload.end());
            out.push_back(bytes.substr(0, bytes.find('\0')));
        }
    return out;
}

// Settings > "User Settings": the default device name typed in, "Close".
bool SetDefaultDeviceName(Orvilla3& w, const std::string& name)
{
    bool typed = false;
    const bool opened = WithModal(
        w, [&] { ChooseMenuEntry(w, "Settings", "User Settings"); },
        [&](QDialog& d) {
            auto* field = d.findChild<QLineEdit*>("defaultdevicename");
            auto* close = d.findChild<QPushButton*>("close");
            if (!field || !close)
                return;
            field->setText(QString::fromStdString(name));
            QTest::mouseClick(close, Qt::LeftButton);
            typed = true;
        });
    return opened && typed;
}

// A virtual device of the device list's "Add Device" entries; its id, or -1.
int AddOffline(Orvilla3& w)
{
    const std::vector<int> before = w.System().GetDeviceIds();
    if (!ChooseFromContextMenu(w.GetDevicePanes()->DeviceTree(), {"Add Device", "Add Device: Vorn24"}))
        return -1;
    for (int id : w.System().GetDeviceIds())
        if (std::find(before.begin(), before.end(), id) == before.end())
            return id;
    return -1;
}

std::string NameOf(Orvilla3& w, int devId)
{
    const CDeviceHandler* h = w.System().FindDevice(devId);
    return h ? h->GetInfo().UserName : "<gone>";
}

class RenameMergeTest : public ProgramTest {
protected:
    RenameMergeTest()
    {
        LogInAsDebugManufacturer(home, *login);
        prompts.answers[kStoreQuestion] = false;
    }
};

TEST_F(RenameMergeTest, NewDevicesTakeTheDefaultNameAndTheAutoRenamerSeparatesDevicesOfOneName)
{
    ASSERT_TRUE(StartDevices({{std::string(kNet) + "2", 112}, {std::string(kNet) + "3", 112}}));
    // Both devices come with the same name.
    for (dspemu::EmuDevice* d : devices)
        ASSERT_TRUE(d->Objects().SetText(9, 8, "AMP"));
    const int result = RunProgram([&](Orvilla3& w) {
        // New devices are named from the user's default device name.
        ASSERT_TRUE(SetDefaultDeviceName(w, "Stage"));
        const int first = AddOffline(w), second = AddOffline(w);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        EXPECT_EQ(NameOf(w, first), "Stage0");
        EXPECT_EQ(NameOf(w, second), "Stage1");
        // A name another device bears is refused by the device's own edit window.
        prompts.shown.clear();
        ASSERT_TRUE(RenameInEdit(w, second, "Stage0"));
        EXPECT_EQ(NameOf(w, second), "Stage1");
        EXPECT_EQ(prompts.shown, std::vector<std::string>{"Name already used or empty. Please choose another name"});

        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* a = DeviceAt(w, std::string(kNet) + "2");
        const CDeviceHandler* b = DeviceAt(w, std::string(kNet) + "3");
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->GetInfo().UserName, "AMP");
        ASSERT_EQ(b->GetInfo().UserName, "AMP");
        // The later of the two in the device list is renamed.
        const bool aFirst = [&] {
            const std::vector<int> ids = w.System().GetDeviceIds();
            return std::find(ids.begin(), ids.end(), a->GetDevId()) < std::find(ids.begin(), ids.end(), b->GetDevId());
        }();
        dspemu::EmuDevice& kept = *devices[aFirst ? 0 : 1];
        dspemu::EmuDevice& renamed = *devices[aFirst ? 1 : 0];
        kept.Record().Clear();
        renamed.Record().Clear();

        bool shown = false;
        ASSERT_TRUE(WithModal(
            w, [&] { ChooseMenuEntry(w, "Tools", "Auto Renamer"); },
            [&](QDialog& d) {
                auto* dialog = qobject_cast<AutoRenameDlg*>(&d);
                if (!dialog)
                    return;
                // As built: every device, indexed names.
                shown = dialog->windowTitle() == "Auto Renamer" && dialog->Mode() == 2 && dialog->keep->isChecked();
                QTest::mouseClick(dialog->ok, Qt::LeftButton);
            }));
        EXPECT_TRUE(shown);
        EXPECT_EQ((aFirst ? b : a)->GetInfo().UserName, "AMP#0");
        EXPECT_EQ((aFirst ? a : b)->GetInfo().UserName, "AMP");
        EXPECT_EQ(NameOf(w, first), "Stage0");
        EXPECT_EQ(NameOf(w, second), "Stage1");
        EXPECT_TRUE(WaitUntil([&] { return NameOnDevice(renamed) == "AMP#0"; })) << NameOnDevice(renamed);
        EXPECT_EQ(NameWrites(renamed), std::vector<std::string>{"AMP#0"});
        EXPECT_TRUE(NameWrites(kept).empty());
        EXPECT_EQ(NameOnDevice(kept), "AMP");
    });
    EXPECT_EQ(result, 0);
}

TEST_F(RenameMergeTest, APlannedSystemIsMergedOntoTheFoundDevicesThroughTheMerger)
{
    ASSERT_TRUE(StartDevices({{std::string(kNet) + "12", 112}, {std::string(kNet) + "13", 112}}));
    const int result = RunProgram([&](Orvilla3& w) {
        // The planned system: two offline devices with their names.
        const int left = AddOffline(w), right = AddOffline(w);
        ASSERT_GT(left, 0);
        ASSERT_GT(right, 0);
        ASSERT_TRUE(RenameInEdit(w, left, "Stage L"));
        ASSERT_TRUE(RenameInEdit(w, right, "Stage R"));
        ASSERT_EQ(NameOf(w, left), "Stage L");
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* d12 = DeviceAt(w, std::string(kNet) + "12");
        const CDeviceHandler* d13 = DeviceAt(w, std::string(kNet) + "13");
        ASSERT_TRUE(d12 && d13);
        const int real12 = d12->GetDevId(), real13 = d13->GetDevId();

        ASSERT_TRUE(ChooseMenuEntry(w, "Tools", "Merger"));
        MergerC* m = w.Renamer().GetMerger();
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(m->isVisible());
        EXPECT_TRUE(w.Renamer().IsMergerOpen());
        EXPECT_EQ(m->windowTitle().toStdString(), "Merger Dialog");
        QTableWidget& v = *m->virtualtab;
        QTableWidget& p = *m->physicaltab;
        ASSERT_EQ(v.rowCount(), 2);
        ASSERT_EQ(p.rowCount(), 2);
        auto rowOf = [](QTableWidget& g, int devId) {
            for (int r = 0; r < g.rowCount(); ++r)
                if (g.item(r, MergerC::COL_DEVID)->data(Qt::EditRole).toInt() == devId)
                    return r;
            return -1;
        };
        // "Stage L" goes onto the device at .13, "Stage R" onto the one at .12.
        const std::vector<std::pair<int, int>> plan = {{left, real13}, {right, real12}};
        for (const auto& [virtualId, realId] : plan) {
            const int vr = rowOf(v, virtualId), pr = rowOf(p, realId);
            ASSERT_GE(vr, 0);
            ASSERT_GE(pr, 0);
            QTest::mouseClick(v.viewport(), Qt::LeftButton, {},
                              v.visualItemRect(v.item(vr, MergerC::COL_INDEX)).center());
            ASSERT_EQ(v.currentRow(), vr);
            ASSERT_FALSE(p.isRowHidden(pr)) << "the found device of the planned type is listed";
            auto* add = qobject_cast<QPushButton*>(p.cellWidget(pr, MergerC::COL_BUTTON));
            ASSERT_NE(add, nullptr);
            QTest::mouseClick(add, Qt::LeftButton);
            EXPECT_EQ(add->text().toStdString(), "Remove");
        }
        QTest::mouseClick(m->merge, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] {
            return !w.System().IsMergeRunning() && w.System().FindDevice(left) == nullptr &&
                   w.System().FindDevice(right) == nullptr;
        })) << "the planned devices were not merged";
        EXPECT_EQ(w.System().GetLastMergeResult().merged, 2);
        EXPECT_EQ(NameOf(w, real13), "Stage L");
        EXPECT_EQ(NameOf(w, real12), "Stage R");
        EXPECT_TRUE(WaitUntil([&] {
            return NameOnDevice(*devices[1]) == "Stage L" && NameOnDevice(*devices[0]) == "Stage R";
        })) << NameOnDevice(*devices[1])
            << " / " << NameOnDevice(*devices[0]);

        // The merge window's "Close" closes the merger too.
        ReceiveConfigC& r = w.SystemOps().GetReceiveConfig();
        ASSERT_TRUE(WaitUntil([&] { return r.ok->isVisible(); }));
        QTest::mouseClick(r.ok, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return !m->isVisible() && !w.Renamer().IsMergerOpen(); }));
        EXPECT_TRUE(WaitUntil([&] { return !w.IsMouseIgnored(); }));
    });
    EXPECT_EQ(result, 0);
}

} // namespace renamemerge
} // namespace program
