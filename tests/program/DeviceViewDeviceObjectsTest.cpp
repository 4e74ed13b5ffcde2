// Devices on the device view's sheet in the running program: the program
// makes an amplifier object for an amplifier module and a loudspeaker object
// for a column array by their type records, with their pictures from the
// installation; bound to the connected devices, they show the devices'
// announcements, write and follow names, and their view parameters go into
// the device with the stored parameters and come back on reconnect.
#include "ProgramFixture.h"

#include "devices/CDeviceHandler.h"
#include "deviceview/DeviceObjectGeometry.h"
#include "deviceview/ui/AmpCtrl.h"
#include "deviceview/ui/BoxCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "guiobjects/ImageCache.h"
#include "model/ObjectKey.h"

#include <pugixml.hpp>
#include "system/SystemViewItems.h"

namespace program {
namespace {

constexpr const char* kAmpAt = "127.1.87.2";
constexpr const char* kBoxAt = "127.1.87.3";

class DeviceObjectsProgram : public ProgramTest {
protected:
    // The object the editor makes for the device, placed as the editor places
    // a device of the system (identity, name, view parameters).
    DeviceObjectCtrl* Place(Orvilla3& w, const CDeviceHandler& h)
    {
        Orvilla3Test1* editor = w.GetViewEditor();
        std::vector<CustomDeviceData> types;
        editor->SendCommand(1, -1, &types);
        const DeviceInfo info = h.GetInfo();
        for (const CustomDeviceData& t : types) {
            if (t.TypeName != info.DevName)
                continue;
            std::unique_ptr<DCtrl> made = editor->objectKinds.MakeDevice(info, t);
            auto* obj = dynamic_cast<DeviceObjectCtrl*>(made.get());
            if (!obj)
                return nullptr;
            made.release();
            obj->SetDevId(info.DevId);
            obj->SetName(QString::fromStdString(info.UserName));
            editor->AddObject(obj);
            return obj;
        }
        return nullptr;
    }
    // Writes of (cls, obj) the device received since `from`.
    std::vector<dspemu::RecordedEntry> Writes(dspemu::EmuDevice& d, std::size_t from, int cls, int obj)
    {
        std::vector<dspemu::RecordedEntry> out;
        const auto all = d.Record().Snapshot();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].Command() == ASP_CMD_WRITE && all[i].cls == cls && all[i].obj == obj)
                out.push_back(all[i]);
        return out;
    }
    static std::string Bytes(const dspemu::RecordedEntry& e)
    {
        return std::string(e.payload.begin(), e.payload.end());
    }
};

} // namespace

TEST_F(DeviceObjectsProgram, DevicesOnTheSheetShowPicturesAnnouncementsAndNames)
{
    ASSERT_TRUE(StartDevices({{kAmpAt, 112}, {kBoxAt, 125}}));
    dspemu::EmuDevice& ampDev = *devices[0];
    dspemu::EmuDevice& boxDev = *devices[1];
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* ampHandler = DeviceAt(w, kAmpAt);
        const CDeviceHandler* boxHandler = DeviceAt(w, kBoxAt);
        ASSERT_TRUE(ampHandler && boxHandler);
        const std::size_t ampMark = ampDev.Record().Snapshot().size();
        const std::size_t boxMark = boxDev.Record().Snapshot().size();

        QPointer<DeviceObjectCtrl> amp = Place(w, *ampHandler);
        QPointer<DeviceObjectCtrl> box = Place(w, *boxHandler);
        ASSERT_TRUE(amp && box);
        EXPECT_NE(dynamic_cast<AmpCtrl*>(amp.data()), nullptr);
        EXPECT_NE(dynamic_cast<BoxCtrl*>(box.data()), nullptr);
        // The pictures of the installation's products, through the image cache.
        const QImage front = GetCachedImage("Products/Trux8.0/Trux8_0_front.png");
        ASSERT_FALSE(front.isNull());
        EXPECT_EQ(box->picture, front);
        EXPECT_FALSE(amp->picture.isNull());
        EXPECT_EQ(Orvilla3::GetImage("Products/Trux8.0/Trux8_0_front.png"), front);
        EXPECT_TRUE(Orvilla3::GetImage("../outside.png").isNull());
        // Placing a device under the name it holds writes nothing.
        EXPECT_TRUE(Writes(ampDev, ampMark, 9, 8).empty());
        EXPECT_TRUE(Writes(boxDev, boxMark, 9, 8).empty());

        // The device announces itself: an orange silhouette, then its picture again.
        ASSERT_TRUE(responder.SendNotifyMac(ampDev));
        EXPECT_TRUE(WaitUntil([&] { return amp && amp->notifying; }));
        const QImage shown = amp->grab().toImage();
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), QColor(255, 135, 0).rgb());
        EXPECT_TRUE(WaitUntil([&] { return amp && !amp->notifying; }));

        // A rename is written into the device, cut to 16 bytes; the object keeps it whole.
        amp->SetName("Left side amplifier");
        EXPECT_TRUE(WaitUntil([&] { return !Writes(ampDev, ampMark, 9, 8).empty(); }));
        const auto names = Writes(ampDev, ampMark, 9, 8);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(Bytes(names[0]), "Left side amplif");
        EXPECT_EQ(amp->GetName(), "Left side amplifier");

        // A name the loudspeaker's device sends becomes its caption and is not written back.
        const std::size_t pushMark = boxDev.Record().Snapshot().size();
        ASSERT_TRUE(boxDev.Objects().SetText(9, 8, "Column A"));
        boxDev.Push(9, 8);
        EXPECT_TRUE(WaitUntil([&] { return box && box->GetName() == "Column A"; }));
        EXPECT_EQ(box->Caption().GetName(), "Column A");
        // A later write shows everything before it has arrived.
        box->Signal();
        EXPECT_TRUE(WaitUntil([&] { return !Writes(boxDev, pushMark, 7, 10).empty(); }));
        EXPECT_TRUE(Writes(boxDev, pushMark, 9, 8).empty());

        // "ShowName" false hides the caption.
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string("<ShowName>false</ShowName>"));
        amp->LoadOwnTag(doc.first_child());
        EXPECT_FALSE(amp->Caption().isVisible());
    });
}

TEST_F(DeviceObjectsProgram, ViewParametersGoIntoTheDeviceAndComeBackOnReconnect)
{
    ASSERT_TRUE(StartDevices({{kAmpAt, 112}}));
    dspemu::EmuDevice& dev = *devices[0];
    const std::vector<int> params = DeviceObjectGeometry::MakeParams(1.5f, 2.25f, true, true);
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        CDeviceHandler* h = w.System().FindDevice(DeviceAt(w, kAmpAt)->GetDevId());
        ASSERT_NE(h, nullptr);
        QPointer<DeviceObjectCtrl> amp = Place(w, *h);
        ASSERT_TRUE(amp);
        amp->SetPos(QPointF(1.5, 2.25));
        amp->SetLocked(true);
        EXPECT_EQ(amp->GetGuiParams(), params);
        // The system keeps the device's record as its view gives it.
        w.GetSystemViewItems()->AddDeviceAt(h->GetInfo(), params);
        const std::size_t mark = dev.Record().Snapshot().size();
        EXPECT_EQ(h->StoreParameters(), 1);
        EXPECT_TRUE(WaitUntil([&] { return !Writes(dev, mark, 5, 12).empty(); }));
        const auto stored = Writes(dev, mark, 16, 1);
        ASSERT_FALSE(stored.empty());
        std::vector<int> got;
        for (std::size_t i = 0; i < params.size(); ++i)
            got.push_back(stored.back().Int(i));
        EXPECT_EQ(got, params);
        EXPECT_EQ(dev.Objects().GetInts(16, 1), params);
    });
    // The next run of the program reads them back from the device when it
    // connects, and the object takes its flags from them.
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        CDeviceHandler* h = w.System().FindDevice(DeviceAt(w, kAmpAt)->GetDevId());
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return h->GetGroupList() == params; }));
        QPointer<DeviceObjectCtrl> amp = Place(w, *h);
        ASSERT_TRUE(amp);
        amp->SetGUIParameter(h->GetGroupList());
        EXPECT_TRUE(amp->IsLocked());
        EXPECT_TRUE(amp->IsShowName());
        EXPECT_EQ(DeviceObjectGeometry::UnpackPosition(h->GetGroupList()[0]),
                  (DeviceObjectGeometry::Millimetres{1500, 2250}));
    });
}

} // namespace program
