// The loudspeaker of an output, reached from the device's own screens as a
// user reaches it: the speaker chosen on the user screen and assigned to the
// output reaches the device, which loads that speaker's processing into the
// output, and the page shows it; the speaker buttons of the debug screen open
// the speaker manager on their output, at the debug and manufacturer levels
// together and at no other level.
#include "MenuDriving.h"
#include "ScreenHelpers.h"

#include "dspemu/LibrarySlots.h"
#include "library/ui/SpeakerManagerC.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <climits>

namespace program {
namespace screenspeaker {

// The loopback network of these tests' devices.
constexpr const char* kAddress = "127.1.81.4";
// A four-input module that keeps speakers.
constexpr int kSpeakerType = 120;
// Its library: 24 preset slots, then the speaker slots.
constexpr int kPresets = 24;

class ScreenSpeakerTest : public ProgramTest {
protected:
    int IdOfDevice(Orvilla3& w) const { return DeviceIdAt(w, kAddress); }

    // Connects the device and waits until its page holds its bound screen.
    CFactory* ConnectedPage(Orvilla3& w)
    {
        if (!ConnectDevices(w))
            return nullptr;
        CFactory* page = nullptr;
        WaitUntil([&] {
            const int id = IdOfDevice(w);
            page = id > 0 ? PageScreen(w, id) : nullptr;
            return BindingsOf(page, id).bound > 0;
        });
        return page;
    }

    static QAbstractButton* ButtonOf(CFactory* page, const std::string& name)
    {
        CBase* c = Control(page, name);
        return c ? qobject_cast<QAbstractButton*>(c->GetCtrl()) : nullptr;
    }

    static int OnDevice(dspemu::EmuDevice& d, int cls, int obj)
    {
        const std::vector<int> v = d.Objects().GetInts(cls, obj);
        return v.empty() ? INT_MIN : v.front();
    }
};

TEST_F(ScreenSpeakerTest, ASpeakerChosenAndAssignedOnThePageIsLoadedIntoTheOutputAndItsProcessingShows)
{
    ASSERT_TRUE(StartDevices({{kAddress, kSpeakerType}}));
    dspemu::EmuDevice& dev = *devices.front();
    // The device's speaker slot 27 keeps a cabinet whose first EQ band cuts
    // 7.5 dB; output 1 runs flat until the speaker is loaded.
    constexpr int kSlot = kPresets + 3;
    ASSERT_TRUE(dev.Objects().SetText(9, kSlot + 9, "Cabinet-12"));
    ASSERT_TRUE(dev.Objects().SetInts(80, 12, {-75}));
    ASSERT_NE(dev.Library(), nullptr);
    ASSERT_TRUE(dev.Library()->StoreSpeaker(kSlot));
    ASSERT_TRUE(dev.Objects().SetInts(80, 12, {0}));
    ModalCloser changed("Speaker Changed");
    changed.Start();

    RunProgram([&](Orvilla3& w) {
        CFactory* page = ConnectedPage(w);
        ASSERT_NE(page, nullptr) << "the device's page shows no screen";
        CBase* eq = Control(page, "Out 1 EQ 1 gain");
        ASSERT_NE(eq, nullptr);
        auto* eqText = qobject_cast<QLineEdit*>(eq->GetCtrl());
        ASSERT_NE(eqText, nullptr);
        ASSERT_FALSE(eqText->text().contains("-7.5")) << eqText->text().toStdString();

        // The choice lists the device's speakers by slot and name.
        const QString entry = QString("%1:Cabinet-12").arg(kSlot);
        ASSERT_NO_FATAL_FAILURE(AssignOutOneSpeaker(page, entry));
        auto* list = qobject_cast<QComboBox*>(Control(page, "Out 1 speaker choice")->GetCtrl());

        EXPECT_TRUE(WaitUntil([&] { return OnDevice(dev, 5, 14) == kSlot; }))
            << "output 1's speaker on the device: " << OnDevice(dev, 5, 14);
        EXPECT_TRUE(WaitUntil([&] { return OnDevice(dev, 80, 12) == -75; }))
            << "the device did not load the speaker's processing: " << OnDevice(dev, 80, 12);
        EXPECT_TRUE(WaitUntil([&] { return eqText->text().contains("-7.5"); }))
            << "the page shows " << eqText->text().toStdString();
        EXPECT_EQ(list->currentText(), entry) << "the choice keeps the assigned speaker";
    });
    // The assignment is what the device holds: nothing is left to be stored.
    EXPECT_EQ(changed.closed, 0) << "the assigned speaker was listed as an unsaved change";
}

// The levels the user logs in at, and whether the debug screen's speaker
// buttons open the speaker manager there.
struct LevelCase {
    const char* name;
    int mode;
    const char* password;
    bool opens;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenSpeakerManagerTest : public ScreenSpeakerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ScreenSpeakerManagerTest, TheDebugScreensSpeakerButtonOpensTheSpeakerManagerOnItsOutput)
{
    const LevelCase& level = GetParam();
    if (level.mode == 1) {
        LogInAsDebugManufacturer(home, *login);
    } else {
        login->mode = level.mode;
        login->debug = true;
        login->password = level.password;
    }
    ASSERT_TRUE(StartDevices({{kAddress, kSpeakerType}}));
    dspemu::EmuDevice& dev = *devices.front();
    // Output 2 runs the speaker of slot 30, which the device reports as
    // output 2's speaker shown.
    constexpr int kSlot = kPresets + 6;
    ASSERT_TRUE(dev.Objects().SetText(9, kSlot + 9, "Sub-18"));
    ASSERT_TRUE(dev.Objects().SetInts(5, 15, {kSlot}));
    ASSERT_TRUE(dev.Objects().SetInts(5, 101, {kSlot}));

    RunProgram([&](Orvilla3& w) {
        CFactory* page = ConnectedPage(w);
        ASSERT_NE(page, nullptr) << "the device's page shows no screen";
        QAbstractButton* button = ButtonOf(page, "Out 2 speaker manager");
        ASSERT_NE(button, nullptr) << "the debug screen has no speaker button for output 2";

        struct Seen {
            std::string ip, row1Speaker;
            int currentRow = -1;
        };
        std::vector<Seen> seen;
        auto click = [&] {
            return RunAnswering([&] { QTest::mouseClick(button, Qt::LeftButton); },
                                [&](QWidget& win) {
                                    auto* manager = qobject_cast<SpeakerManagerC*>(&win);
                                    if (!manager)
                                        return false;
                                    Seen s;
                                    s.ip = manager->Info_IP->text().toStdString();
                                    s.currentRow = manager->OutputGrid->currentRow();
                                    if (auto* actual = qobject_cast<QComboBox*>(manager->OutputGrid->cellWidget(1, 2)))
                                        s.row1Speaker = actual->currentText().toStdString();
                                    seen.push_back(s);
                                    QTest::mouseClick(manager->close, Qt::LeftButton);
                                    return true;
                                });
        };

        // Twice: the same button opens it again after it was closed.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const Shown shown = click();
            if (!level.opens) {
                EXPECT_TRUE(shown.Empty()) << ::testing::PrintToString(shown.modals);
                continue;
            }
            ASSERT_EQ(shown.modals, std::vector<std::string>{"SpeakerManagerC:Speaker Manager"});
            ASSERT_EQ(seen.size(), static_cast<size_t>(round + 1));
            EXPECT_NE(seen.back().ip.find(kAddress), std::string::npos) << seen.back().ip;
            EXPECT_EQ(seen.back().currentRow, 1) << "output 2 is not the preselected row";
            EXPECT_EQ(seen.back().row1Speaker, std::to_string(kSlot) + ": Sub-18")
                << "output 2's speaker as the device holds it";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Levels, ScreenSpeakerManagerTest,
                         ::testing::Values(LevelCase{"DebugAndManufacturer", 1, "sample-7", true},
                                           LevelCase{"DebugOnly", 0, kDebugPassword, false}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

} // namespace screenspeaker
} // namespace program
