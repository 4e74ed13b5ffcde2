// Ending the program after the user edited a loudspeaker's settings: the
// devices so edited are named while the main window is still up, a device
// the user left alone is not, and the run ends once the list is closed.
#include "ScreenHelpers.h"

#include "system/ui/DeviceSpeakerChangedC.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace program {
namespace {

constexpr const char* kSpeakerEditedAt = "127.1.93.2";
constexpr const char* kSpeakerUntouchedAt = "127.1.93.3";

class ClosingTest : public ProgramTest {
protected:
    ClosingTest()
    {
        prompts.answer = true;
        prompts.answers[kStoreQuestion] = false;
        // Measured values reach the program as the emulator program sends them.
        livePush = true;
    }
};

} // namespace

TEST_F(ClosingTest, ExitAfterASpeakerEditNamesOnlyTheEditedDeviceWhileTheWindowIsUpAndTheRunEnds)
{
    // Two devices of the family that keeps speakers.
    ASSERT_TRUE(StartDevices({{kSpeakerEditedAt, 120}, {kSpeakerUntouchedAt, 120}}));
    dspemu::EmuDevice& edited = *devices[0];
    Orvilla3* main = nullptr;
    struct Listing {
        bool windowUp = false;
        std::vector<int> rows;
    };
    std::vector<Listing> listings;
    // The user reads the list and closes it with its "Close".
    QTimer reader;
    reader.setInterval(10);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* list = qobject_cast<DeviceSpeakerChangedC*>(QApplication::activeModalWidget());
        if (!list || !list->isVisible())
            return;
        listings.push_back({main && main->isVisible(), list->Rows()});
        QTest::mouseClick(&list->CloseButton(), Qt::LeftButton);
    });
    int editedId = -1, untouchedId = -1;
    const std::filesystem::path file = home / "taps.fit";
    std::ofstream(file) << "0.5\n0.25\n-0.125\n";
    answers.firFile = [&](Orvilla3::FirFileChoice& c) {
        c.path = file.string();
        c.typeIndex = 2; // "FIR coeffs text"
        return true;
    };
    const int result = RunProgram([&](Orvilla3& w) {
        main = &w;
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        editedId = DeviceIdAt(w, kSpeakerEditedAt);
        untouchedId = DeviceIdAt(w, kSpeakerUntouchedAt);
        EXPECT_TRUE(w.System().GetSpeakerChangedDevices().empty()) << "connecting is no edit of the user's";

        // A new FIR filter for an output of the edited device, from the page.
        CBase* fir = Control(PageScreen(w, editedId), "Out 1 load FIR");
        ASSERT_NE(fir, nullptr);
        QTest::mouseClick(fir->GetCtrl(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<float> taps = edited.Objects().GetFloats(40, 100);
            return taps.size() >= 2 && taps[0] == 0.5f && taps[1] == 0.25f;
        })) << "the filter did not reach the device";

        // Exit by its key; "No" to the store question.
        reader.start();
        w.activateWindow();
        ASSERT_TRUE(WaitActive(&w));
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(w.isVisible()) << "the key did not end the program";
    });
    reader.stop();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(listings.size(), 1u) << "the changed speakers were listed " << listings.size() << " times";
    EXPECT_TRUE(listings[0].windowUp) << "the list came after the main window had gone";
    EXPECT_EQ(listings[0].rows, std::vector<int>{editedId}) << "the untouched device is " << untouchedId;
}

// A newcomer's first show: Auto Scan and Add All in the scan dialog, nothing
// placed in the device view, then the window closed. The question comes (the
// devices are the user's work) and Yes stores the system where the user chose.
TEST_F(ClosingTest, ClosingAfterAddAllAsksToStoreTheSystemAndYesStoresIt)
{
    ASSERT_TRUE(StartDevices({{"127.1.93.4", 112}, {"127.1.93.5", 99}}));
    const std::filesystem::path file = home / "closing.dsy";
    prompts.answers[kStoreQuestion] = true;
    prompts.saveAs = file;
    bool closed = false;
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(WaitLoaded(w));
        ASSERT_TRUE(AddAllByAutoScan(w));
        prompts.asked.clear();
        w.activateWindow();
        ASSERT_TRUE(WaitActive(&w));
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        closed = !w.isVisible();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(closed) << "the window stayed";
    EXPECT_EQ(std::count(prompts.asked.begin(), prompts.asked.end(), kStoreQuestion), 1)
        << ::testing::PrintToString(prompts.asked);
    EXPECT_TRUE(std::filesystem::exists(file)) << "Yes stored no system";
}

} // namespace program
