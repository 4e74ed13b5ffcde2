// What the user sets while a device that has just come online, or has just
// loaded a speaker, is still reporting the values it holds: the device's
// report was taken before it heard of the user's change, so the change stays,
// in the program as on the device and in the stored system. A name the device
// sent just before the user typed another one, which the busy window had not
// shown yet, is not shown after it.
#include "InstalledTemplates.h"
#include "ScreenHelpers.h"
#include "SheetDriving.h"
#include "app/MainDrags.h"

#include "dspemu/LibrarySlots.h"
#include "dspemu/Recorder.h"
#include "foundation/ASPPacket.h"
#include "model/ObjectKey.h"
#include "model/ObjectXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <tuple>

namespace program {
namespace {

class EditsWhileConnectingTest : public ProgramTest, public ::testing::WithParamInterface<FamilyCase> {
protected:
    EditsWhileConnectingTest() { AnswerSystemFileQuestions("connecting.dsy"); }
    ~EditsWhileConnectingTest() override
    {
        for (dspemu::EmuDevice* d : devices)
            d->SetWriteHook({});
    }

    // The device answers the program's next request to report everything
    // (or, with `request` 103, the speakers' values), and everything after
    // it, only when the test lets its answers go: the report is on its way
    // for as long as the test needs.
    void HoldNextReport(dspemu::EmuDevice& dev, int request = 100)
    {
        hold_ = true;
        dev.SetWriteHook([this, &dev, request](int cls, int obj, const std::uint8_t* data, int length) {
            if (cls == 26 && obj == 10 && length == 4 && gainFloor_.load() != INT32_MIN) {
                // The device keeps Out 1 at its floor and says so unasked.
                dev.Objects().SetInts(26, 10, {std::max(std::int32_t(ASPGetU32(data)), gainFloor_.load())});
                dev.Push(26, 10);
                return true;
            }
            if (cls != 1 || obj != request || length < 4 || data[0] == 0)
                return false;
            if (hold_.exchange(false)) {
                dspemu::Faults held = dev.GetFaults();
                held.holdAnswers = true;
                dev.SetFaults(held);
            }
            ++loads_;
            return false;
        });
    }
    // Requests for the held kind of report the device has received.
    int Loads() const { return loads_.load(); }
    // From now on the device takes no Out 1 gain below floor (raw value).
    void KeepGainAtLeast(int floor) { gainFloor_ = floor; }

    // The device drops off and the program connects it again, which asks for
    // everything once more; the device's page takes input at once. Out 1's
    // controls on it, found.
    OutOneControls ReconnectHoldingTheReport(Orvilla3& w, dspemu::EmuDevice& dev, int id)
    {
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        const OutOneControls out = OutOne(w, id);
        EXPECT_TRUE(out.gain && out.mute);
        if (!out.gain || !out.mute)
            return {};
        const int before = Loads();
        HoldNextReport(dev);
        dev.ResetConnections();
        EXPECT_TRUE(WaitUntil([&] { return Loads() == before + 1; })) << "the device was not connected again";
        EXPECT_TRUE(WaitUntil([&] { return out.gain->GetCtrl()->isEnabled() && out.mute->isEnabled(); }));
        return out;
    }

    // One device of the family at `at`, found and added as a user adds it;
    // then steps, with the device's id in the program.
    void WithConnectedDevice(const std::string& at,
                             const std::function<void(Orvilla3&, dspemu::EmuDevice&, int)>& steps)
    {
        ASSERT_TRUE(StartDevices({{at, GetParam().type}}));
        dspemu::EmuDevice& dev = *devices[0];
        ModalCloser closer("Speaker Changed");
        RunProgram([&](Orvilla3& w) {
            closer.Start();
            ASSERT_TRUE(ConnectDevices(w));
            steps(w, dev, DeviceIdAt(w, at));
        });
    }

    // The last entry the record shows written to (cls, obj) since `from`.
    static std::optional<dspemu::RecordedEntry> LastWrite(dspemu::EmuDevice& d, std::size_t from, int cls, int obj)
    {
        std::optional<dspemu::RecordedEntry> last;
        const auto all = d.Record().Snapshot();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].Command() == ASP_CMD_WRITE && all[i].cls == cls && all[i].obj == obj)
                last = all[i];
        return last;
    }
    // The device's answers go; once the handler's fence is answered, every
    // report sent before it has been taken, and what it started on the
    // window's thread has run.
    static void Release(Orvilla3& w, dspemu::EmuDevice& dev, const std::string& at)
    {
        dev.SetFaults({});
        ASSERT_TRUE(Delivered(w, at));
        QCoreApplication::sendPostedEvents();
    }

private:
    std::atomic<bool> hold_{false};
    std::atomic<int> loads_{0};
    std::atomic<std::int32_t> gainFloor_{INT32_MIN};
};

TEST_P(EditsWhileConnectingTest, WhatTheUserSetsWhileTheDeviceReportsItsValuesStays)
{
    const std::string at = "127.0.76.3";
    ASSERT_TRUE(StartDevices({{at, GetParam().type}}));
    dspemu::EmuDevice& dev = *devices[0];
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        closer.Start();
        // Found and added: the program asks the device for everything it holds.
        HoldNextReport(dev);
        ASSERT_TRUE(AddByRangeScan(w, at, at));
        ASSERT_TRUE(WaitUntil([&] { return Loads() == 1; })) << "the program asked the device for no report";
        const CDeviceHandler* h = DeviceAt(w, at);
        ASSERT_NE(h, nullptr);
        const int id = h->GetDevId();
        const std::string reportedName = NameOnDevice(dev);
        const std::string typed = std::string("Race ") + GetParam().name;
        ASSERT_NE(typed, reportedName);
        // The user names the device meanwhile; the device takes the name
        // while its report of the older one is still held back.
        ASSERT_TRUE(RenameInEdit(w, id, typed));
        ASSERT_TRUE(WaitUntil([&] { return NameOnDevice(dev) == typed; })) << NameOnDevice(dev);
        EXPECT_FALSE(IsOnlineAt(w, at)) << "the report has arrived already";
        ASSERT_NO_FATAL_FAILURE(Release(w, dev, at));
        ASSERT_TRUE(WaitOnline(w, {at}));
        EXPECT_EQ(h->GetInfo().UserName, typed);
        std::vector<char> shownName;
        ASSERT_EQ(h->GetObjectText(static_cast<std::uint32_t>(id), 9, 8, shownName), 0);
        EXPECT_EQ(std::string(shownName.begin(), std::find(shownName.begin(), shownName.end(), '\0')), typed);
        EXPECT_EQ(NameOnDevice(dev), typed);

        // Connected again, the device reports everything once more; the
        // user turns Out 1 down and mutes it meanwhile.
        const OutOneControls out = ReconnectHoldingTheReport(w, dev, id);
        ASSERT_FALSE(HasFailure());
        const int reportedGain = First(dev, 26, 10), reportedMute = First(dev, 22, 14);
        const std::size_t mark = dev.Record().Snapshot().size();
        TurnDownAndMute(out, 3);
        const int setGain = ShownOnPage(w, id, 26, 10), setMute = ShownOnPage(w, id, 22, 14);
        ASSERT_NE(setGain, reportedGain) << "the fader did not move";
        ASSERT_NE(setMute, reportedMute) << "the mute did not switch";
        ASSERT_TRUE(WaitUntil([&] { return First(dev, 26, 10) == setGain && First(dev, 22, 14) == setMute; }))
            << First(dev, 26, 10) << " " << First(dev, 22, 14);
        ASSERT_NO_FATAL_FAILURE(Release(w, dev, at));
        EXPECT_EQ(ShownOnPage(w, id, 26, 10), setGain);
        EXPECT_EQ(ShownOnPage(w, id, 22, 14), setMute);
        // The device holds them as the program wrote them, nothing older after.
        EXPECT_EQ(First(dev, 26, 10), setGain);
        EXPECT_EQ(First(dev, 22, 14), setMute);
        const auto gainWrite = LastWrite(dev, mark, 26, 10), muteWrite = LastWrite(dev, mark, 22, 14);
        ASSERT_TRUE(gainWrite && muteWrite);
        EXPECT_EQ(gainWrite->Int(0), setGain);
        EXPECT_EQ(muteWrite->Int(0), setMute);
        EXPECT_EQ(h->GetInfo().UserName, typed);

        // A store of the system keeps what the user set.
        ASSERT_TRUE(ChooseMenuEntry(w, "File", "Export System"));
        std::string plain;
        ASSERT_TRUE(w.System().ReadSystemFile(home / "connecting.dsy", plain));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(plain.c_str()));
        const pugi::xml_node device = doc.select_node("/root/devices/device").node();
        EXPECT_EQ(std::string(device.attribute("DeviceName").value()), typed);
        // Its values read back over a copy that holds the reported ones.
        std::unique_ptr<ObjectList> stored = h->CopyObjectList(id);
        ASSERT_NE(stored, nullptr);
        for (auto [cls, obj, value] : {std::tuple{26, 10, reportedGain}, std::tuple{22, 14, reportedMute}}) {
            ObjectT<int>* o = stored->FindT<int>(ObjectKey::Key(cls, obj));
            ASSERT_NE(o, nullptr);
            o->data = {value};
        }
        ASSERT_EQ(
            ParseDeviceXML(*stored, device.child("head").child("objectlist"), static_cast<std::uint32_t>(-1), false),
            0);
        EXPECT_EQ(stored->FindT<int>(ObjectKey::Key(26, 10))->data, std::vector<int>{setGain});
        EXPECT_EQ(stored->FindT<int>(ObjectKey::Key(22, 14))->data, std::vector<int>{setMute});
    });
}

TEST_P(EditsWhileConnectingTest, AValueTheDeviceKeepsOtherwiseIsTakenFromItsLaterReport)
{
    const std::string at = "127.0.76.5";
    WithConnectedDevice(at, [&](Orvilla3& w, dspemu::EmuDevice& dev, int id) {
        const OutOneControls out = ReconnectHoldingTheReport(w, dev, id);
        ASSERT_FALSE(HasFailure());
        // The device goes one step down with the user, no further.
        const int reportedGain = First(dev, 26, 10);
        const std::size_t mark = dev.Record().Snapshot().size();
        out.gain->GetCtrl()->setFocus();
        QTest::keyClick(out.gain->GetCtrl(), Qt::Key_Down);
        const int floor = ShownOnPage(w, id, 26, 10);
        ASSERT_LT(floor, reportedGain) << "the fader did not move";
        KeepGainAtLeast(floor);
        QTest::keyClick(out.gain->GetCtrl(), Qt::Key_Down);
        QTest::keyClick(out.gain->GetCtrl(), Qt::Key_Down);
        const int setGain = ShownOnPage(w, id, 26, 10);
        ASSERT_LT(setGain, floor);
        // The writes went as the user made them, the last one with the user's value.
        std::vector<int> written;
        ASSERT_TRUE(WaitUntil([&] {
            written.clear();
            const auto all = dev.Record().Snapshot();
            for (std::size_t i = mark; i < all.size(); ++i)
                if (all[i].Command() == ASP_CMD_WRITE && all[i].cls == 26 && all[i].obj == 10)
                    written.push_back(all[i].Int(0));
            return written.size() == 3;
        })) << written.size();
        EXPECT_EQ(written.front(), floor);
        EXPECT_EQ(written.back(), setGain);
        EXPECT_EQ(First(dev, 26, 10), floor);
        ASSERT_NO_FATAL_FAILURE(Release(w, dev, at));
        // Its own report, sent after it took the writes, is the last word.
        EXPECT_TRUE(WaitUntil([&] { return ShownOnPage(w, id, 26, 10) == floor; })) << ShownOnPage(w, id, 26, 10);
    });
}

// The line arrays: a tilt typed on the page moves the delays of the
// element outputs, which the handler works out and writes with it.
class EditsWhileConnectingBeamTest : public EditsWhileConnectingTest {};

TEST_P(EditsWhileConnectingBeamTest, TheOutputsATiltMovesStayAsTheTiltSetThem)
{
    const std::string at = "127.0.76.6";
    WithConnectedDevice(at, [&](Orvilla3& w, dspemu::EmuDevice& dev, int id) {
        CBase* tilt = Control(PageScreen(w, id), "Array 1 tilt");
        ASSERT_NE(tilt, nullptr);
        ReconnectHoldingTheReport(w, dev, id);
        ASSERT_FALSE(HasFailure());
        const int elements = First(dev, 14, 16);
        ASSERT_GE(elements, 2);
        std::vector<int> before;
        for (int e = 0; e < elements; ++e)
            before.push_back(First(dev, 24, 14 + e));
        TypeInto(tilt, "12");
        // The device has the tilt, and so the delays written before it.
        ASSERT_TRUE(WaitUntil([&] {
            const auto v = dev.Objects().GetFloats(14, 12);
            return !v.empty() && std::fabs(v[0] - 12) < 1e-4;
        }));
        std::vector<int> held;
        for (int e = 0; e < elements; ++e)
            held.push_back(First(dev, 24, 14 + e));
        ASSERT_NE(held, before) << "the tilt moved no output";
        ASSERT_NO_FATAL_FAILURE(Release(w, dev, at));
        std::vector<int> shown;
        for (int e = 0; e < elements; ++e)
            shown.push_back(ShownOnPage(w, id, 24, 14 + e));
        EXPECT_EQ(shown, held);
    });
}

// The families whose device reports the speakers' values after a speaker is
// loaded into an output: the four-input module.
class EditsWhileLoadingSpeakerTest : public EditsWhileConnectingTest {};

TEST_P(EditsWhileLoadingSpeakerTest, AGainSetWhileTheDeviceReportsTheLoadedSpeakerStays)
{
    const std::string at = "127.0.76.7";
    // The device's speaker slot keeps a cabinet with its own Out 1 gain and
    // first EQ band, which the output takes when the speaker is loaded.
    constexpr int kSlot = 27;
    ASSERT_TRUE(StartDevices({{at, GetParam().type}}));
    dspemu::EmuDevice& dev = *devices[0];
    ASSERT_NE(dev.Library(), nullptr);
    const int runningGain = First(dev, 26, 10);
    const ObjectList* templ = TemplateLists().Find(GetParam().type);
    ASSERT_NE(templ, nullptr);
    const auto* gainObject = templ->FindT<int>(ObjectKey::Key(26, 10));
    ASSERT_NE(gainObject, nullptr);
    const int speakerGain = runningGain != gainObject->min() ? gainObject->min() : gainObject->max();
    ASSERT_TRUE(dev.Objects().SetText(9, kSlot + 9, "Cabinet-15"));
    ASSERT_TRUE(dev.Objects().SetInts(26, 10, {speakerGain}));
    ASSERT_TRUE(dev.Objects().SetInts(80, 12, {-75}));
    ASSERT_TRUE(dev.Library()->StoreSpeaker(kSlot));
    ASSERT_TRUE(dev.Objects().SetInts(26, 10, {runningGain}));
    ASSERT_TRUE(dev.Objects().SetInts(80, 12, {0}));
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        closer.Start();
        ASSERT_TRUE(ConnectDevices(w));
        const int id = DeviceIdAt(w, at);
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        ASSERT_TRUE(WaitUntil([&] { return BindingsOf(PageScreen(w, id), id).bound > 0; }));
        const OutOneControls out = OutOne(w, id);
        ASSERT_NE(out.gain, nullptr);
        ASSERT_EQ(ShownOnPage(w, id, 26, 10), runningGain);

        // The user assigns the speaker to Out 1; the device loads it and
        // reports the speakers' values, which are held back.
        HoldNextReport(dev, 103);
        ASSERT_NO_FATAL_FAILURE(AssignOutOneSpeaker(PageScreen(w, id), QString("%1:Cabinet-15").arg(kSlot)));
        ASSERT_TRUE(WaitUntil([&] { return Loads() == 1; })) << "the program asked for no report of the speakers";
        ASSERT_EQ(First(dev, 26, 10), speakerGain) << "the device did not load the speaker";
        // Meanwhile the user turns Out 1 down; the device takes it.
        out.gain->GetCtrl()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(out.gain->GetCtrl(), Qt::Key_Down);
        const int setGain = ShownOnPage(w, id, 26, 10);
        ASSERT_NE(setGain, speakerGain);
        ASSERT_NE(setGain, runningGain) << "the fader did not move";
        ASSERT_TRUE(WaitUntil([&] { return First(dev, 26, 10) == setGain; })) << First(dev, 26, 10);
        ASSERT_NO_FATAL_FAILURE(Release(w, dev, at));
        // The report's older gain is not shown over the user's; the rest of
        // the speaker is.
        EXPECT_EQ(ShownOnPage(w, id, 26, 10), setGain);
        EXPECT_EQ(ShownOnPage(w, id, 80, 12), -75);
        EXPECT_EQ(First(dev, 26, 10), setGain);
    });
}

INSTANTIATE_TEST_SUITE_P(Families, EditsWhileLoadingSpeakerTest, ::testing::Values(kFourFamilies[1]), FamilyCaseName);

INSTANTIATE_TEST_SUITE_P(Families, EditsWhileConnectingBeamTest, ::testing::Values(kFourFamilies[2], kFourFamilies[3]),
                         FamilyCaseName);

TEST_P(EditsWhileConnectingTest, ANameReceivedJustBeforeTheUserTypesAnotherIsNotShownOverIt)
{
    const std::string at = "127.0.76.4";
    WithConnectedDevice(at, [&](Orvilla3& w, dspemu::EmuDevice& dev, int id) {
        ASSERT_TRUE(Delivered(w, at));
        QCoreApplication::sendPostedEvents();
        CDeviceHandler* handler = w.System().FindDevice(id);
        ASSERT_NE(handler, nullptr);
        // The device placed on the sheet and selected: the property pane shows its name.
        Orvilla3Test1* editor = w.GetViewEditor();
        ASSERT_NE(editor, nullptr);
        std::unique_ptr<QMimeData> clip = w.Drags().DeviceDragData(id);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(sheet::DropOnSheet(*editor, *clip, QPoint(100, 100)));
        const int placed = editor->FindByDevId(id);
        ASSERT_GE(placed, 0);
        DParentCtrl::Selection selected{editor->objects[static_cast<std::size_t>(placed)].data()};
        editor->Canvas().SelectObjects(&selected);
        auto* nameRow = sheet::RowEditor<QLineEdit>(editor->PropsWindow(), "Name");
        ASSERT_NE(nameRow, nullptr);

        // The device sends its name; the program has it before the window,
        // busy meanwhile, comes to show it; the user types another.
        const std::string received = NameOnDevice(dev);
        const std::string typed = std::string("Race ") + GetParam().name;
        ASSERT_NE(typed, received);
        dev.Push(9, 8);
        ASSERT_EQ(std::async(std::launch::async, [handler] { return handler->Wait(TestWaitInt(kTestWait)); }).get(), 1);
        sheet::TypeInto(nameRow, QString::fromStdString(typed));
        ASSERT_TRUE(WaitUntil([&] { return NameOnDevice(dev) == typed; })) << NameOnDevice(dev);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(handler->GetInfo().UserName, typed);
    });
}

INSTANTIATE_TEST_SUITE_P(Families, EditsWhileConnectingTest, ::testing::ValuesIn(kFourFamilies), FamilyCaseName);

} // namespace
} // namespace program
