// What the installation holds, through the program as `main` composes it: the
// default libraries and firmware images read once at start-up, shown by
// Tools > "Library Overview", answering the update states of emulated devices,
// and naming the presets of a device added offline.
#include "ScreenHelpers.h"

#include "library/ui/LibraryInfoDlg.h"
#include "system/ui/DevicePanesWidget.h"

#include <QTableWidget>

namespace program {
namespace libraryoverview {

constexpr const char* kNet = "127.1.74.";

// The overview's rows as the window shows them: row text by column, and
// whether the cell is green.
struct Shown {
    std::vector<std::vector<std::string>> cells;
    std::vector<std::vector<bool>> green;
};

Shown OpenOverview(Orvilla3& w)
{
    Shown s;
    const bool opened = WithModal(
        w, [&] { ChooseMenuEntry(w, "Tools", "Library Overview"); },
        [&](QDialog& d) {
            auto* dlg = qobject_cast<LibraryInfoDlg*>(&d);
            ASSERT_NE(dlg, nullptr) << d.metaObject()->className();
            EXPECT_EQ(d.windowTitle().toStdString(), "Library Overview");
            for (int r = 0; r < dlg->tab->rowCount(); ++r) {
                s.cells.emplace_back();
                s.green.emplace_back();
                for (int c = 0; c < dlg->tab->columnCount(); ++c) {
                    const QTableWidgetItem* item = dlg->tab->item(r, c);
                    s.cells.back().push_back(item ? item->text().toStdString() : "");
                    s.green.back().push_back(item && item->background().color() == QColor(0, 255, 0));
                }
            }
        });
    EXPECT_TRUE(opened) << "Tools > Library Overview opened no window";
    return s;
}

const std::vector<std::string>* RowOf(const Shown& s, const std::string& type, size_t* index = nullptr)
{
    for (size_t i = 0; i < s.cells.size(); ++i)
        if (s.cells[i].size() > 1 && s.cells[i][1] == type) {
            if (index)
                *index = i;
            return &s.cells[i];
        }
    return nullptr;
}

class LibraryOverviewTest : public ProgramTest {
protected:
    LibraryOverviewTest() { prompts.answers[kStoreQuestion] = false; }
};

TEST_F(LibraryOverviewTest, TheOverviewShowsTheInstalledLibrariesAndImagesAndTheDevicesGetTheirStates)
{
    ASSERT_TRUE(
        StartDevices({{std::string(kNet) + "2", 112}, {std::string(kNet) + "3", 120}, {std::string(kNet) + "4", 125}}));
    // Vorn44-SP: a preset library other than the installed one, software below the image.
    devices[1]->Objects().SetText(9, 9, "FACTORY02");
    devices[1]->Objects().SetInts(1, 12, {(2 << 16) | 13});
    // Trux8.0: its module reports the DSP module name the image is named after.
    devices[2]->Objects().SetText(9, 2, "Trux8.0");

    RunProgram([&](Orvilla3& w) {
        const Shown s = OpenOverview(w);
        // One row per entry of the product table, type 99 included.
        ASSERT_EQ(s.cells.size(), static_cast<size_t>(w.GetProductNames().GetCount()));
        size_t i = 0;
        const auto* drevo = RowOf(s, "Drevo-8D");
        ASSERT_NE(drevo, nullptr);
        EXPECT_EQ((*drevo)[2], "99");
        EXPECT_EQ((*drevo)[4], "---");
        const auto* vorn = RowOf(s, "Vorn44-SP", &i);
        ASSERT_NE(vorn, nullptr);
        EXPECT_EQ((*vorn)[3], "FACTORY");
        EXPECT_EQ((*vorn)[4], "1");
        EXPECT_EQ((*vorn)[5], "SPEAKERS");
        EXPECT_EQ((*vorn)[6], "1");
        EXPECT_EQ((*vorn)[7], "--------");
        EXPECT_TRUE(s.green[i][3] && s.green[i][5]);
        EXPECT_FALSE(s.green[i][7]);
        const auto* trux = RowOf(s, "Trux8.0", &i);
        ASSERT_NE(trux, nullptr);
        EXPECT_EQ((*trux)[7], "Trux8.0 V2.14");
        EXPECT_TRUE(s.green[i][7]);
        EXPECT_EQ((*trux)[6], "---");

        ASSERT_TRUE(ConnectDevices(w));
        struct Want {
            int n;
            int preset, speaker, firmware;
        };
        for (const Want& want : {Want{2, 1, 0, 1}, Want{3, 2, 1, 2}, Want{4, 1, 0, 1}}) {
            const CDeviceHandler* h = DeviceAt(w, kNet + std::to_string(want.n));
            ASSERT_NE(h, nullptr);
            int p = -1, sp = -1, f = -1;
            w.GetLibraryInfo().CheckVersion(h->GetInfo(), p, sp, f);
            EXPECT_EQ(p, want.preset) << h->GetInfo().DevName;
            EXPECT_EQ(sp, want.speaker) << h->GetInfo().DevName;
            EXPECT_EQ(f, want.firmware) << h->GetInfo().DevName;
        }
    });
    // The installed libraries are current: no "old library" box at start-up.
    for (const std::string& m : prompts.shown)
        EXPECT_EQ(m.find("Library"), std::string::npos) << m;
}

TEST_F(LibraryOverviewTest, ADeviceAddedOfflineNamesItsPresetsFromTheDefaultLibrary)
{
    LogInAsDebugManufacturer(home, *login);
    RunProgram([&](Orvilla3& w) {
        const std::vector<int> before = w.System().GetDeviceIds();
        ASSERT_TRUE(ChooseFromContextMenu(w.GetDevicePanes()->DeviceTree(), {"Add Device", "Add Device: Vorn44-SP"}));
        int id = -1;
        for (int d : w.System().GetDeviceIds())
            if (std::find(before.begin(), before.end(), d) == before.end())
                id = d;
        ASSERT_GT(id, 0);
        std::string text;
        // Preset slots 1 and 4 and speaker slot 25 carry the library's names;
        // slot 5 has no entry and keeps what the device type says.
        struct Want {
            std::uint16_t sid;
            const char* name;
        };
        for (const Want& want : {Want{10, "Factory 1"}, Want{13, "Factory 4"}, Want{34, "Speaker 1"}}) {
            ASSERT_EQ(w.GetDeviceObjectString(id, 9, want.sid, text), 0);
            EXPECT_EQ(text, want.name) << want.sid;
        }
        ASSERT_EQ(w.GetDeviceObjectString(id, 9, 14, text), 0);
        EXPECT_NE(text, "Factory 5");
    });
}

} // namespace libraryoverview
} // namespace program
