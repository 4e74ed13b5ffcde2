// The device view editor's objects by device: lookup past dead entries,
// selection by device ids, renumbering, removal through the main window, the
// system clearing's operations and the placing of a system's devices.

#include "ViewObjects.h"

#include "deviceview/ViewScale.h"
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PlainDeviceCtrl.h"
#include "deviceview/ui/RackCtrl.h"
#include "model/CDispatchBase.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Items : ::testing::Test {
    CDispatchBase dispatcher;
    std::unique_ptr<Orvilla3Test1> editor = std::make_unique<Orvilla3Test1>(&dispatcher);
    // What the main window was asked to remove, in calls.
    std::vector<std::pair<std::vector<int>, bool>> removed;
    // The state flag word the main window gives per device; others unknown.
    std::map<int, int> flags;
    std::vector<CustomDeviceData> types;

    void SetUp() override
    {
        editor->BindRemoveDevices([this](const std::vector<int>& ids, bool clear) { removed.emplace_back(ids, clear); });
        editor->callbacks.WhenCommand = [this](int command, int devId, void* data, int* result) {
            *result = 0;
            if (command == 1) {
                *static_cast<std::vector<CustomDeviceData>*>(data) = types;
            } else if (command == 4) {
                if (!flags.count(devId)) {
                    *static_cast<int*>(data) = 12;
                    *result = -1;
                } else {
                    *static_cast<int*>(data) = flags[devId];
                }
            }
        };
    }
    void TearDown() override
    {
        editor.reset();
        SetViewScale(100.0f);
    }
    TestBox* Device(int devId, float left = 0)
    {
        auto* b = new TestBox({left, left + 1, 0, 1});
        b->devId = devId;
        editor->AddObject(b);
        return b;
    }
    BeschriftungCtrl* Label()
    {
        auto* t = new BeschriftungCtrl;
        t->logicalRect = {0, 1, 2, 3};
        editor->AddObject(t);
        return t;
    }
    // An entry whose object went elsewhere.
    void Dead()
    {
        auto* gone = new TestBox({0, 1, 0, 1});
        editor->AddObject(gone);
        delete gone;
    }
};

} // namespace

TEST_F(Items, LookupsFindObjectsPastDeadEntriesAndFreeObjectsAnswerForNoDevice)
{
    Label();
    Dead();
    TestBox* dev = Device(5);
    ASSERT_EQ(editor->objects.size(), 3u);
    EXPECT_EQ(editor->FindByDevId(5), 2);
    EXPECT_TRUE(editor->HasDevId(5));
    // Dead entries are left alone by the lookups.
    EXPECT_EQ(editor->objects.size(), 3u);
    EXPECT_TRUE(editor->objects[1].isNull());
    // A free object's -1 is no device.
    EXPECT_EQ(editor->FindByDevId(-1), -1);
    EXPECT_FALSE(editor->HasDevId(-1));
    EXPECT_TRUE(editor->GetGuiParams(-1).empty());
    EXPECT_EQ(editor->FindByDevId(6), -1);
    EXPECT_TRUE(editor->GetGuiParams(6).empty());
    EXPECT_EQ(editor->GetShownDeviceIds(), std::set<int>{5});
    (void)dev;
}

TEST_F(Items, RemovingByDeviceIdPassesADeadEntryRightBeforeTheObject)
{
    Device(3);
    Dead();
    Device(4);
    editor->RemoveDevId(4);
    EXPECT_EQ(editor->FindByDevId(4), -1);
    EXPECT_EQ(editor->FindByDevId(3), 0);
    EXPECT_EQ(editor->ItemsGrid().rowCount(), 1);
    // Unknown ids and -1 remove nothing.
    editor->RemoveDevId(99);
    editor->RemoveDevId(-1);
    EXPECT_TRUE(editor->HasDevId(3));
}

TEST_F(Items, RemovingTheSelectionDestroysLabelsAndHandsDevicesToTheMainWindow)
{
    QPointer<BeschriftungCtrl> label = Label();
    QPointer<TestBox> dev = Device(8);
    Device(9);
    const DParentCtrl::Selection chosen{label.data(), dev.data()};
    editor->Canvas().SetSelection(&chosen);
    editor->RemoveSelected(1);
    EXPECT_TRUE(label.isNull());
    // The device's object waits for the main window's RemoveDevId.
    EXPECT_FALSE(dev.isNull());
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].first, std::vector<int>{8});
    EXPECT_TRUE(removed[0].second);
    EXPECT_TRUE(editor->Canvas().selection.empty());
    EXPECT_EQ(editor->ItemsGrid().rowCount(), 2);
}

TEST_F(Items, ClearingAnEmptyViewAsksNoRemoval)
{
    editor->ClearAll(true);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(editor->ItemsGrid().rowCount(), 0);

    Label();
    Device(1);
    Dead();
    Device(2);
    editor->ClearAll(false);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].first, (std::vector<int>{1, 2}));
    EXPECT_FALSE(removed[0].second);
    EXPECT_EQ(editor->ItemsGrid().rowCount(), 2); // the devices' objects, until their devices go
}

TEST_F(Items, SelectingByUnknownIdsKeepsTheSelection)
{
    TestBox* a = Device(1);
    Device(2);
    const DParentCtrl::Selection one{a};
    editor->Canvas().SetSelection(&one);
    editor->SelectByDevIds({7, 8, -1});
    EXPECT_EQ(editor->Canvas().selection, one);
    editor->SelectByDevIds({2, 2, 1});
    ASSERT_EQ(editor->Canvas().selection.size(), 2u);
    EXPECT_EQ(editor->Canvas().selection[0], a); // in list order, each once
}

TEST_F(Items, ChangingAnUnknownIdChangesNothing)
{
    TestBox* a = Device(1);
    editor->clipboard.emplace_back(a);
    const DParentCtrl::Selection one{a};
    editor->Canvas().SetSelection(&one);
    EXPECT_EQ(editor->ChangeDevId(5, 6), -1);
    EXPECT_EQ(editor->ChangeDevId(-1, 6), -1);
    EXPECT_EQ(editor->clipboard.size(), 1u);
    EXPECT_EQ(editor->Canvas().selection, one);

    EXPECT_EQ(editor->ChangeDevId(1, 6), 0);
    EXPECT_EQ(a->GetDevId(), 6);
    EXPECT_TRUE(editor->clipboard.empty());
    EXPECT_TRUE(editor->Canvas().selection.empty());
}

TEST_F(Items, RemovingVirtualDeviceObjectsSparesFreeObjects)
{
    QPointer<BeschriftungCtrl> label = Label();
    QPointer<RackCtrl> rack = new RackCtrl(4);
    editor->AddObject(rack);
    Device(1);        // real
    Device(2);        // virtual
    Device(3);        // unknown to the main window: counts as virtual
    flags = {{1, 1 | 2}, {2, 4 | 8}};
    editor->RemoveVirtualDeviceObjects();
    EXPECT_FALSE(label.isNull());
    EXPECT_FALSE(rack.isNull());
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].first, (std::vector<int>{2, 3}));
    EXPECT_TRUE(removed[0].second);
}

TEST_F(Items, ASystemsDevicesArePlacedByTheirTypeRecordAndStoredPlace)
{
    CustomDeviceData odd, amp;
    odd.TypeName = amp.TypeName = "Vorn24";
    odd.ControlType = "unkown";
    amp.ControlType = CustomDeviceData::T_AMP;
    amp.LogicDimension.cy = 0.088;
    types = {odd, amp};
    DeviceInfo info;
    info.DevId = 40;
    info.DevName = "Vorn24";
    info.UserName = "Amp left";
    const int packed = 500 | (1000 << 16);
    editor->AddDeviceAt(info, {packed, 1, 0, 0});
    ASSERT_EQ(editor->objects.size(), 1u);
    DCtrl* obj = editor->objects[0];
    EXPECT_EQ(obj->GetDevId(), 40);
    EXPECT_FLOAT_EQ(obj->logicalRect.left, 0.5f);
    EXPECT_FLOAT_EQ(obj->logicalRect.top, 1.0f);
    EXPECT_TRUE(obj->IsLocked());
    EXPECT_EQ(obj->GetCtrlName(), "Amp left");
    EXPECT_EQ(obj->GetGuiParams(), (std::vector<int>{packed, 1, 0, 0}));
    EXPECT_EQ(editor->GetGuiParams(40), obj->GetGuiParams());
    // Device objects travel with their devices, not in the stored view.
    EXPECT_EQ(editor->ToXml(), "<GUI-Objects></GUI-Objects>");

    // Three or five words: the corner of the sheet; a placed device once.
    for (const std::vector<int>& params : {std::vector<int>{packed, 0, 0}, std::vector<int>{packed, 0, 0, 0, 0}}) {
        info.DevId += 1;
        editor->AddDeviceAt(info, params);
        EXPECT_FLOAT_EQ(editor->objects.back()->logicalRect.left, 0.0f);
        EXPECT_FLOAT_EQ(editor->objects.back()->logicalRect.top, 0.0f);
    }
    editor->AddDeviceAt(info, {});
    EXPECT_EQ(editor->objects.size(), 3u);
    // A type without a record gets no object.
    info.DevId = 50;
    info.DevName = "Unknown";
    editor->AddDeviceAt(info, {});
    EXPECT_EQ(editor->objects.size(), 3u);

    // The program's own objects come from the device kinds registered.
    int made = 0;
    editor->objectKinds.RegisterDevice(
        CustomDeviceData::T_AMP, [&](const DeviceInfo& d, const CustomDeviceData& t) -> std::unique_ptr<DCtrl> {
            ++made;
            EXPECT_EQ(t.ControlType, CustomDeviceData::T_AMP);
            auto own = std::make_unique<PlainDeviceCtrl>(d.DevId);
            own->keyword = "AmpCtrl";
            own->MoveX(0, 2.0f);
            own->MoveY(0, 0.5f);
            return own;
        });
    info.DevId = 60;
    info.DevName = "Vorn24";
    editor->AddDeviceAt(info, {});
    EXPECT_EQ(made, 1);
    EXPECT_EQ(editor->objects.back()->GetTypeKeyword(), "AmpCtrl");
    EXPECT_EQ(editor->objects.back()->GetDevId(), 60);
    EXPECT_FLOAT_EQ(editor->objects.back()->logicalRect.Width(), 2.0f) << "the kind's own size";
}

TEST_F(Items, APackedCornerIsReadInMetres)
{
    const QPointF p = ViewPositionOf(static_cast<int>(0xFDE80001u)); // y 65000 mm, x 1 mm
    EXPECT_DOUBLE_EQ(p.x(), 0.001);
    EXPECT_DOUBLE_EQ(p.y(), 65.0);
}
