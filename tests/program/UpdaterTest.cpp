// The updater through the program as `main` composes it, against emulated
// devices in three states: the question after the scan's "Add All" opens it,
// the rows show each device's libraries and firmware in green, red or plain,
// "Mark OldLib" marks the outdated device, a rename in the grid reaches the
// device, and Tools > "Updater" opens it again. With VELTANO_SHOT_DIR set
// (under a display) the window is saved as updater.png there.
#include "ScreenHelpers.h"

#include "controls/CProgressCtrl.h"
#include "library/ui/UpdaterC.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstdlib>

namespace program {
namespace {

constexpr const char* kNet = "127.1.76.";
constexpr const char* kStoreQuestion = "Do you want to store the system?";
constexpr const char* kUpdateQuestion = "One or more devices need Preset, Speaker or Firmware Update.";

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

std::string NameIn(dspemu::EmuDevice& d)
{
    const auto v = d.Objects().Get(9, 8);
    std::string s;
    for (std::uint8_t c : v ? v->bytes : std::vector<std::uint8_t>{}) {
        if (c == 0)
            break;
        s += char(c);
    }
    return s;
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
        std::vector<Row> shown;
        std::vector<bool> marksAfterOldLib;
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
            shown = Rows(*u);
            QTest::mouseClick(u->marcpreset, Qt::LeftButton);
            for (const Row& r : Rows(*u))
                marksAfterOldLib.push_back(r.marked);
            // The run buttons are not offered yet: the status line says so.
            QTest::mouseClick(u->uplib, Qt::LeftButton);
            // A new name for the first device, typed into its cell.
            u->tab->setCurrentCell(0, UpdaterC::COL_NAME);
            u->tab->editItem(u->tab->item(0, UpdaterC::COL_NAME));
            if (auto* e = qobject_cast<QLineEdit*>(u->tab->indexWidget(u->tab->model()->index(0, UpdaterC::COL_NAME)))) {
                e->selectAll();
                QTest::keyClicks(e, "Stage Left");
                QTest::keyClick(e, Qt::Key_Return);
            } else {
                ADD_FAILURE() << "the Name cell opened no editor";
            }
            if (const char* dir = std::getenv("VELTANO_SHOT_DIR");
                dir && QGuiApplication::platformName() != "offscreen") {
                u->resize(1000, 640);
                RunEventsUntil([] { return false; }, 400);
                u->grab().save(QString::fromLocal8Bit(dir) + "/updater.png");
            }
            u->reject();
        });
        poll.start();
        ASSERT_TRUE(ConnectDevices(w));
        EXPECT_TRUE(RunEventsUntil([&] { return opened; })) << "the updater did not open after the scan";
        poll.stop();
        EXPECT_NE(std::find(prompts.asked.begin(), prompts.asked.end(), kUpdateQuestion), prompts.asked.end());

        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0].ip, At(2));
        EXPECT_EQ(shown[1].presetLib, "FACTORY");
        EXPECT_EQ(shown[1].presetVer, "2");
        EXPECT_EQ(shown[2].firmware, "Trux8.0 V2.14");
        EXPECT_EQ(shown[2].speakerLib, "") << "its speaker library could not be read";
        struct Want {
            int preset, speaker, fw;
        };
        const Want want[] = {{1, 0, 1}, {2, 1, 2}, {1, 0, 1}};
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].preset, want[i].preset) << shown[i].ip;
            EXPECT_EQ(shown[i].speaker, want[i].speaker) << shown[i].ip;
            EXPECT_EQ(shown[i].fw, want[i].fw) << shown[i].ip;
        }
        EXPECT_EQ(marksAfterOldLib, (std::vector<bool>{false, true, false}));
        EXPECT_TRUE(RunEventsUntil([&] { return NameIn(*devices[0]) == "Stage Left"; }))
            << "the device holds " << NameIn(*devices[0]);
        EXPECT_EQ(DeviceAt(w, At(2))->GetInfo().UserName, "Stage Left");

        // Tools > Updater opens it again, rebuilt: the new name, no marks.
        std::vector<Row> again;
        const bool reopened = WithModal(
            w, [&] { ChooseMenuEntry(w, "Tools", "Updater"); },
            [&](QDialog& d) {
                auto* u = qobject_cast<UpdaterC*>(&d);
                ASSERT_NE(u, nullptr) << d.metaObject()->className();
                again = Rows(*u);
                auto* bar = qobject_cast<CProgressCtrl*>(u->tab->cellWidget(1, UpdaterC::COL_PROGRESS));
                ASSERT_NE(bar, nullptr);
                EXPECT_EQ(bar->GetTotal(), 1);
            });
        ASSERT_TRUE(reopened) << "Tools > Updater opened no window";
        ASSERT_EQ(again.size(), 3u);
        EXPECT_EQ(again[0].name, "Stage Left");
        for (const Row& r : again)
            EXPECT_FALSE(r.marked) << r.ip;
    });
}

} // namespace
} // namespace program
