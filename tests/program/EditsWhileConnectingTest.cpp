// What the user sets while a device that has just come online is still
// reporting the values it holds: the device's report was taken before it heard
// of the user's change, so the change stays, in the program as on the device
// and in the stored system. A name the device sent just before the user typed
// another one, which the busy window had not shown yet, is not shown after it.
#include "ScreenHelpers.h"
#include "SheetDriving.h"
#include "app/MainDrags.h"

#include "dspemu/Recorder.h"
#include "foundation/ASPPacket.h"
#include "model/ObjectKey.h"
#include "model/ObjectXml.h"

#include <QAbstractButton>

#include <pugixml.hpp>

#include <atomic>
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
    // (and everything after it) only when the test lets its answers go: the
    // report is on its way for as long as the test needs.
    void HoldNextReport(dspemu::EmuDevice& dev)
    {
        hold_ = true;
        dev.SetWriteHook([this, &dev](int cls, int obj, const std::uint8_t* data, int length) {
            if (cls != 1 || obj != 100 || length < 4 || data[0] == 0)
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
    // Report requests the device has received.
    int Loads() const { return loads_.load(); }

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

        // The device drops off and the program connects it again, which asks
        // for everything once more; the page takes input at once.
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        CFactory* page = PageScreen(w, id);
        CBase* gain = Control(page, "Out 1 gain");
        CBase* mute = Control(page, "Out 1 mute");
        ASSERT_NE(gain, nullptr);
        ASSERT_NE(mute, nullptr);
        auto* muteButton = qobject_cast<QAbstractButton*>(mute->GetCtrl());
        ASSERT_NE(muteButton, nullptr);
        HoldNextReport(dev);
        dev.ResetConnections();
        ASSERT_TRUE(WaitUntil([&] { return Loads() == 2; })) << "the device was not connected again";
        ASSERT_TRUE(WaitUntil([&] { return gain->GetCtrl()->isEnabled() && muteButton->isEnabled(); }));
        const int reportedGain = First(dev, 26, 10), reportedMute = First(dev, 22, 14);
        const std::size_t mark = dev.Record().Snapshot().size();
        gain->GetCtrl()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(gain->GetCtrl(), Qt::Key_Down);
        muteButton->click();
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

TEST_P(EditsWhileConnectingTest, ANameReceivedJustBeforeTheUserTypesAnotherIsNotShownOverIt)
{
    const std::string at = "127.0.76.4";
    ASSERT_TRUE(StartDevices({{at, GetParam().type}}));
    dspemu::EmuDevice& dev = *devices[0];
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(Delivered(w, at));
        QCoreApplication::sendPostedEvents();
        const int id = DeviceIdAt(w, at);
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
