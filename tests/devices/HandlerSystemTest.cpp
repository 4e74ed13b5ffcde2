// The system element, merge, group folding and table checks, and the block hooks.

#include "HandlerFilesFixture.h"
#include "model/InternalObjects.h"

namespace {

TEST_F(FilesTest, SystemElementRoundTripsIntoAnotherDevice)
{
    SetValue(20, 1, 41);
    SetValue(7, 1, 42);
    SetValue(20, 3, 43);
    info.UserName = "Stage <left>";
    auto source = MakeHandler(info, true);
    const std::string text = source->ExportSystem();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    const pugi::xml_node device = doc.child("device");
    EXPECT_EQ(std::string(device.attribute("DeviceName").value()), "Stage <left>");
    EXPECT_EQ(device.attribute("type").as_int(), TYPE);

    constexpr int VDEV = 12;
    dispatcher.SetObjectList(VDEV, DeviceList());
    DeviceInfo vinfo = info;
    vinfo.DevId = VDEV;
    auto target = MakeHandler(vinfo, false);
    ASSERT_EQ(target->ParseSystemXML(device), 0);
    EXPECT_EQ(Value(20, 1, VDEV), 41);
    EXPECT_EQ(Value(7, 1, VDEV), 42);
    EXPECT_EQ(Value(20, 3, VDEV), 5); // neither setting nor preset: not in the file

    // A broken object fails the load and changes nothing.
    SetValue(20, 1, 1, VDEV);
    std::string broken = text;
    const size_t at = broken.find("<object ");
    ASSERT_NE(at, std::string::npos);
    broken.insert(at, "<object dtype=\"bogus\" id=\"20\" sid=\"1\"/>");
    pugi::xml_document bad;
    ASSERT_TRUE(bad.load_string(broken.c_str()));
    EXPECT_EQ(target->ParseSystemXML(bad.child("device")), -1);
    EXPECT_EQ(Value(20, 1, VDEV), 1);

    // The virtual device merges onto the real one.
    ui.devices[VDEV] = target.get();
    target->InitGroupSlots(2, 5, 10, 10);
    handler->InitGroupSlots(2, 5, 10, 10);
    DUID group;
    group.SetWord(0, 9);
    ASSERT_EQ(target->GAddAndSubscribe(group, "G", 2, 0x2871), 0);
    SetValue(7, 1, 99, VDEV);
    EXPECT_EQ(target->MergeDevice(DEV), -1); // only a real device takes a merge
    EXPECT_EQ(handler->MergeDevice(VDEV), 0);
    EXPECT_EQ(Value(7, 1), 99);
    EXPECT_EQ(handler->FindGroup(group), 0);
    EXPECT_EQ(handler->GetGroupAllocation().SlotState(1, group), 0);
    EXPECT_EQ(handler->GetGroupInfos()[0].channels, std::set<int>{1});
    EXPECT_TRUE(handler->GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER);
}

// The last preset is a virtual object of the program's own class; the system
// element gives it back like the device's stored values.
TEST_F(FilesTest, TheSystemElementGivesBackTheLastPreset)
{
    constexpr int VDEV = 12;
    constexpr uint8_t kLastPresetFlags = OF_READABLE | OF_WRITEABLE | OF_VIRTUAL | OF_PRESET;
    auto withLastPreset = [](int value) {
        auto l = DeviceList();
        auto o = Obj(InternalObject::CLASS, InternalObject::PRESET, value, kLastPresetFlags);
        const uint32_t key = o->GetKey();
        l->AddObject(key, std::move(o));
        return l;
    };
    const std::string text = "<device type=\"" + std::to_string(TYPE) + "\"><head>" +
                             WriteDeviceXML(*withLastPreset(7), static_cast<uint32_t>(-1), false, false) +
                             "</head></device>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    dispatcher.SetObjectList(VDEV, withLastPreset(0));
    DeviceInfo vinfo = info;
    vinfo.DevId = VDEV;
    auto target = MakeHandler(vinfo, false);
    ASSERT_EQ(target->ParseSystemXML(doc.child("device")), 0);
    EXPECT_EQ(Value(InternalObject::CLASS, InternalObject::PRESET, VDEV), 7);
}

TEST_F(FilesTest, DoGroupFoldsContributionsOfExistingChannelsOnly)
{
    auto* list = dispatcher.GetObjectList(DEV);
    for (int c = 0; c < 2; ++c) {
        for (int s = 0; s < 6; ++s)
            for (int base : {10, 20, 30}) {
                list->AddObject(K(100 + c, base + s), Obj(100 + c, base + s, 0, OF_READABLE | OF_WRITEABLE));
            }
        for (auto key : {K(20, 10 + 4 * c), K(22, 10 + c)}) {
            auto o = Obj(ObjectKey::Id(key), ObjectKey::Sid(key), 0, OF_READABLE | OF_WRITEABLE);
            list->AddObject(key, std::move(o));
        }
    }
    auto delay = Obj(24, 10, 0, OF_READABLE | OF_WRITEABLE);
    delay->SetMax(500);
    list->AddObject(K(24, 10), std::move(delay));

    struct Case {
        int mode, c;
        std::vector<int> contributions;
        uint32_t target;
        int expected;
    };
    const Case cases[] = {
        {1, 0, {100, 100, 0, 0, 0, 0}, K(20, 10), 150}, {1, 1, {-1500, -500, 0, 0, 0, 0}, K(20, 14), -1200},
        {2, 0, {0, 3, 0, 0, 0, 0}, K(22, 10), 1},       {2, 1, {0, 0, 0, 0, 0, 0}, K(22, 11), 0},
        {3, 0, {400, 400, 0, 0, 0, 0}, K(24, 10), 500}, {3, 1, {10, 0, 0, 0, 0, 0}, K(24, 11), -999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.c));
        const int base = c.mode * 10;
        for (int s = 0; s < 6; ++s)
            SetValue(100 + c.c, base + s, c.contributions[static_cast<size_t>(s)]);
        EXPECT_EQ(handler->DoGroup(DEV, c.mode, c.c, 0), 0);
        EXPECT_EQ(Value(ObjectKey::Id(c.target), ObjectKey::Sid(c.target)), c.expected);
    }
    // Two inputs: channel 2 does not exist; bad modes are refused.
    EXPECT_EQ(handler->DoGroup(DEV, 1, 2, 0), -1);
    EXPECT_EQ(handler->DoGroup(DEV, 1, -1, 0), -1);
    EXPECT_EQ(handler->DoGroup(DEV, 4, 0, 0), -1);
    handler->inputs = 0;
    EXPECT_EQ(handler->DoGroup(DEV, 1, 1, 0), -1);
    EXPECT_EQ(handler->DoGroup(DEV, 1, 0, 0), 0);
}

TEST_F(FilesTest, GroupAssignmentsTablesAndClearing)
{
    auto* list = dispatcher.GetObjectList(DEV);
    auto assign = Obj(103, 25, 0, OF_READABLE | OF_WRITEABLE);
    list->AddObject(K(103, 25), std::move(assign));
    auto count = Obj(16, 2, 0, OF_READABLE | OF_WRITEABLE);
    list->AddObject(K(16, 2), std::move(count));
    auto table = MakeObject<int>(16, 10, std::vector<int>(30, 0));
    list->AddObject(K(16, 10), std::move(table));
    auto groupParam = Obj(51, 40, 0, OF_READABLE | OF_WRITEABLE);
    groupParam->SetDef(7);
    list->AddObject(K(51, 40), std::move(groupParam));
    auto grouped = Obj(7, 3, 0, OF_READABLE | OF_WRITEABLE, kMarkGrouping);
    grouped->SetDef(8);
    list->AddObject(K(7, 3), std::move(grouped));

    EXPECT_FALSE(handler->HasGroupAssignments());
    SetValue(103, 25, 2);
    EXPECT_TRUE(handler->HasGroupAssignments());

    EXPECT_FALSE(handler->HasGroupTable());
    std::vector<int> t(30, 0);
    t[0] = 1234;
    t[4] = 0x41;
    for (int i = 0; i < 29; ++i)
        t[29] += t[static_cast<size_t>(i)];
    const uint32_t key = K(16, 10);
    dispatcher.SetValue<int>(DEV, &key, t, DF_STORE_ONLY, nullptr);
    EXPECT_FALSE(handler->HasGroupTable()); // count 0: no table held
    SetValue(16, 2, 1);
    EXPECT_TRUE(handler->HasGroupTable());
    t[29] += 1; // a broken checksum is no entry
    dispatcher.SetValue<int>(DEV, &key, t, DF_STORE_ONLY, nullptr);
    EXPECT_FALSE(handler->HasGroupTable());

    handler->InitGroupSlots(2, 5, 10, 10);
    DUID group;
    group.SetWord(0, 4);
    ASSERT_EQ(handler->GAddAndSubscribe(group, "G", 1, 0x2871), 0);
    EXPECT_EQ(handler->ClearGroupParam(1), 0);
    EXPECT_EQ(Value(51, 40), 7);
    EXPECT_EQ(Value(7, 3), 8);
    EXPECT_EQ(handler->FindGroup(group), -2);
    EXPECT_FALSE(handler->IsInAnyGroup());
    EXPECT_EQ(handler->GetGroupAllocation().SlotState(0, group), CGroupAllocation::SLOT_FREE_BUT_NOT_HELD);
}

TEST_F(FilesTest, BlockHooksPassTheKindsSectionsAndEffects)
{
    EXPECT_EQ(handler->CopyBlock(DEV, 0, 3), 0);
    EXPECT_EQ(handler->PasteBlock(DEV, 0, 3), 0); // nothing to paste for kind 0
    EXPECT_EQ(handler->CopyBlock(DEV, 9, 2), 0);
    EXPECT_EQ(handler->PasteBlock(DEV, 11, 1), 0);
    for (int refused : {5, 8, 12, -1}) {
        EXPECT_EQ(handler->CopyBlock(DEV, refused, 0), -1);
        EXPECT_EQ(handler->PasteBlock(DEV, refused, 0), -1);
    }
    EXPECT_EQ(ui.blocks, (std::vector<std::string>{"copy 0 [5 ] 0", "copy 4128 [8 9 ] 2", "paste 4112 [5 ] 1"}));
}

} // namespace
