// The updater through the program as `main` composes it, against emulated
// devices in three states: the question after the scan's "Add All" opens it,
// the rows show each device's libraries and firmware in green, red or plain,
// "Mark OldLib" marks the outdated device, a rename in the grid reaches the
// device, and Tools > "Updater" opens it again. With VELTANO_SHOT_DIR set
// (under a display) the window is saved as updater.png there.
#include "ScreenHelpers.h"
#include "app/MainLibrary.h"

#include "controls/CProgressCtrl.h"
#include "library/ui/UpdaterC.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstdlib>
#include <map>

namespace program {
namespace updater {

constexpr const char* kNet = "127.1.76.";

std::string At(int n)
{
    return kNet + std::to_string(n);
}

// One row as the window shows it.
struct Row {
    std::string ip, name, presetLib, presetVer, speakerLib, firmware;
    int preset = 0, speaker = 0, fw = 0; // 0 plain, 1 green, 2 red
    bool marked = false;
};

std::vector<Row> Rows(UpdaterC& u)
{
    std::vector<Row> rows;
    QTableWidget& t = *u.tab;
    auto text = [&](int r, int c) { return t.item(r, c)->text().toStdString(); };
    auto display = [&](int r, int c) { return t.item(r, c)->data(UpdaterC::DisplayRole).toInt(); };
    for (int r = 0; r < t.rowCount(); ++r) {
        Row row;
        row.ip = text(r, UpdaterC::COL_IP);
        row.name = text(r, UpdaterC::COL_NAME);
        row.presetLib = text(r, UpdaterC::COL_PRESETLIB);
        row.presetVer = text(r, UpdaterC::COL_PRESETVER);
        row.speakerLib = text(r, UpdaterC::COL_SPEAKERLIB);
        row.firmware = text(r, UpdaterC::COL_FIRMWARE);
        row.preset = display(r, UpdaterC::COL_PRESETLIB);
        row.speaker = display(r, UpdaterC::COL_SPEAKERLIB);
        row.fw = display(r, UpdaterC::COL_FIRMWARE);
        row.marked = u.IsMarked(r);
        rows.push_back(row);
    }
    return rows;
}

// The rows by address: the devices are listed in the order the scan created them.
std::map<std::string, Row> ByAddress(const std::vector<Row>& rows)
{
    std::map<std::string, Row> m;
    for (const Row& r : rows)
        m[r.ip] = r;
    return m;
}

int RowOf(UpdaterC& u, const std::string& ip)
{
    for (int r = 0; r < u.tab->rowCount(); ++r)
        if (u.tab->item(r, UpdaterC::COL_IP)->text().toStdString() == ip)
            return r;
    return -1;
}

std::string NameIn(dspemu::EmuDevice& d)
{
    return d.Objects().GetText(9, 8);
}

// The sample installation agrees with its devices: a fresh scan of one
// device of each family, added all at once, finds nothing to update.
TEST_F(ProgramTest, TheSampleInstallationsDevicesNeedNoUpdateAfterAddAll)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.74.")));
    prompts.answers[kUpdateQuestion] = false;
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        EXPECT_EQ(std::find(prompts.asked.begin(), prompts.asked.end(), kUpdateQuestion), prompts.asked.end())
            << "the scan asked for an update";
        for (const std::string& a : addresses) {
            SCOPED_TRACE(a);
            const CDeviceHandler* h = DeviceAt(w, a);
            ASSERT_NE(h, nullptr);
            int preset = 0, speaker = 0, firmware = 0;
            w.Library().GetLibraryInfo().CheckVersion(h->GetInfo(), preset, speaker, firmware);
            // 2 marks a row red in the updater.
            EXPECT_NE(preset, 2);
            EXPECT_NE(speaker, 2);
            EXPECT_NE(firmware, 2);
        }
    });
    EXPECT_EQ(result, 0);
}

class UpdaterProgramTest : public ProgramTest {
protected:
    UpdaterProgramTest()
    {
        prompts.answers[kStoreQuestion] = false;
        prompts.answers[kUpdateQuestion] = true;
    }
};

TEST_F(UpdaterProgramTest, TheQuestionAfterTheScanOpensTheUpdaterWithEveryDevicesState)
{
    ASSERT_TRUE(StartDevices({{At(2), 112}, {At(3), 120}, {At(4), 125}}));
    // Vorn44-SP: another preset library than the installed one, software below the image.
    devices[1]->Objects().SetText(9, 9, "FACTORY02");
    devices[1]->Objects().SetInts(1, 12, {(2 << 16) | 13});
    // Trux8.0: its module's image is installed and current; its speaker
    // library cannot be read.
    devices[2]->Objects().SetText(9, 2, "Trux8.0");
    dspemu::ConnectionScenario fails;
    fails.errorOn = {{9, 6}};
    devices[2]->SetScenario(fails);

    RunProgram([&](Orvilla3& w) {
        // The question comes once the scan's devices exist; the updater opens
        // over them, and is driven as a user drives it.
        std::map<std::string, Row> shown, afterOldLib;
        std::string barText;
        bool opened = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &w, [&] {
            auto* u = qobject_cast<UpdaterC*>(QApplication::activeModalWidget());
            if (!u || opened)
                return;
            opened = true;
            poll.stop();
            EXPECT_EQ(u->windowTitle().toStdString(), "Updater");
            shown = ByAddress(Rows(*u));
            QTest::mouseClick(u->marcpreset, Qt::LeftButton);
            afterOldLib = ByAddress(Rows(*u));
            // A new name for the first device, typed into its cell.
            const int row = RowOf(*u, At(2));
            ASSERT_GE(row, 0);
            u->tab->setCurrentCell(row, UpdaterC::COL_NAME);
            u->tab->editItem(u->tab->item(row, UpdaterC::COL_NAME));
            if (auto* e =
                    qobject_cast<QLineEdit*>(u->tab->indexWidget(u->tab->model()->index(row, UpdaterC::COL_NAME)))) {
                e->selectAll();
                QTest::keyClicks(e, "Stage Left");
                QTest::keyClick(e, Qt::Key_Return);
            } else {
                ADD_FAILURE() << "the Name cell opened no editor";
            }
            if (const char* dir = std::getenv("VELTANO_SHOT_DIR");
                dir && QGuiApplication::platformName() != "offscreen") {
                u->resize(1000, 640);
                ReadyForShot(u);
                u->grab().save(QString::fromLocal8Bit(dir) + "/updater.png");
            }
            u->reject();
        });
        poll.start();
        ASSERT_TRUE(ConnectDevices(w));
        EXPECT_TRUE(WaitUntil([&] { return opened; })) << "the updater did not open after the scan";
        poll.stop();
        EXPECT_NE(std::find(prompts.asked.begin(), prompts.asked.end(), kUpdateQuestion), prompts.asked.end());

        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[At(3)].presetLib, "FACTORY");
        EXPECT_EQ(shown[At(3)].presetVer, "2");
        EXPECT_EQ(shown[At(4)].firmware, "Trux8.0 V2.14");
        EXPECT_EQ(shown[At(4)].speakerLib, "") << "its speaker library could not be read";
        struct Want {
            int n;
            int preset, speaker, fw;
            bool markedByOldLib;
        };
        for (const Want& want : {Want{2, 1, 0, 1, false}, Want{3, 2, 1, 2, true}, Want{4, 1, 0, 1, false}}) {
            const Row& r = shown[At(want.n)];
            EXPECT_EQ(r.preset, want.preset) << r.ip;
            EXPECT_EQ(r.speaker, want.speaker) << r.ip;
            EXPECT_EQ(r.fw, want.fw) << r.ip;
            EXPECT_EQ(afterOldLib[At(want.n)].marked, want.markedByOldLib) << r.ip;
        }
        EXPECT_TRUE(WaitUntil([&] { return NameIn(*devices[0]) == "Stage Left"; }))
            << "the device holds " << NameIn(*devices[0]);
        EXPECT_EQ(DeviceAt(w, At(2))->GetInfo().UserName, "Stage Left");

        // Tools > Updater opens it again, rebuilt: the new name, no marks.
        std::map<std::string, Row> again;
        const bool reopened = WithModal(
            w, [&] { ChooseMenuEntry(w, "Tools", "Updater"); },
            [&](QDialog& d) {
                auto* u = qobject_cast<UpdaterC*>(&d);
                ASSERT_NE(u, nullptr) << d.metaObject()->className();
                again = ByAddress(Rows(*u));
                auto* bar = qobject_cast<CProgressCtrl*>(u->tab->cellWidget(0, UpdaterC::COL_PROGRESS));
                ASSERT_NE(bar, nullptr);
                EXPECT_EQ(bar->GetTotal(), 1);
            });
        ASSERT_TRUE(reopened) << "Tools > Updater opened no window";
        ASSERT_EQ(again.size(), 3u);
        EXPECT_EQ(again[At(2)].name, "Stage Left");
        for (const auto& [ip, r] : again)
            EXPECT_FALSE(r.marked) << ip;
    });
}

} // namespace updater
} // namespace program
