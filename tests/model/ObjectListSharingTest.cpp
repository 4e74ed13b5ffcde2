// A device's list is a copy of its type's and shares with it everything but
// the values: the order, the keys and each object's description. What one
// device changes, in its values, its descriptions or its keys, stays its own,
// also while other threads copy and read the type's list.

#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "model/ObjectXml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kAll = 0xFFFFFFFFu;

uint32_t Key(uint16_t id, uint16_t sid)
{
    return ObjectKey::Make(id, sid);
}

// A type's list as the installed files describe one: integers, a float, a text.
ObjectList TypeList()
{
    ObjectList list;
    const std::string text =
        "<root><objectlist><body>"
        "<object name=\"Gain\" id=\"5\" sid=\"1\" dtype=\"int\"><readable/><writeable/><count>1</count>"
        "<min><int>-600</int></min><max><int>120</int></max><def><int>0</int></def></object>"
        "<object name=\"Delay\" id=\"5\" sid=\"2\" dtype=\"float\"><readable/><count>1</count>"
        "<min><float>0</float></min><max><float>100</float></max><def><float>1.5</float></def></object>"
        "<object name=\"Label\" id=\"5\" sid=\"3\" dtype=\"string\"><readable/><writeable/><count>8</count>"
        "<maxcount>32</maxcount><def><char>a</char></def></object>"
        "<object name=\"Table\" id=\"5\" sid=\"4\" dtype=\"int\"><readable/><count>40</count>"
        "<min><int>0</int></min><max><int>1000</int></max><def><int>7</int></def></object>"
        "</body></objectlist></root>";
    EXPECT_EQ(ParseObjectList(list, text, kAll, true), 0);
    EXPECT_EQ(list.GetCount(), 4);
    return list;
}

std::string Written(const ObjectList& list)
{
    return WriteObjectList(list, kAll, true, false);
}

TEST(ObjectListSharing, ACopySharesOrderAndDescriptionsAndHoldsItsOwnValues)
{
    const ObjectList type = TypeList();
    const std::string before = Written(type);
    ObjectList device(type);
    EXPECT_TRUE(device.SharesLayout(type));
    for (int i = 0; i < type.GetCount(); ++i) {
        EXPECT_TRUE(device[i].SharesDescription(type[i])) << i;
        EXPECT_NE(&device[i], &type[i]) << i;
    }
    EXPECT_EQ(Written(device), before);

    // Values, clean bits and marks are the device's.
    device.FindT<int>(Key(5, 1))->data[0] = -200;
    device.FindT<float>(Key(5, 2))->data[0] = 42.5f;
    device.FindT<int>(Key(5, 4))->data.assign(40, 999);
    device[2].SetFlag(OF_CLEAN, false);
    EXPECT_EQ(Written(type), before);
    EXPECT_EQ(type.FindT<int>(Key(5, 1))->data[0], 0);
    EXPECT_EQ(type.FindT<int>(Key(5, 4))->data, std::vector<int>(40, 7));
    EXPECT_TRUE(type[2].IsClean()) << "read from a file";
    for (int i = 0; i < type.GetCount(); ++i)
        EXPECT_TRUE(device[i].SharesDescription(type[i])) << "a value change copied description " << i;
}

TEST(ObjectListSharing, ADescriptionChangedOnOneDeviceIsThatDevicesOwn)
{
    const ObjectList type = TypeList();
    const std::string before = Written(type);
    ObjectList a(type), b(type);
    auto* gain = a.FindT<int>(Key(5, 1));
    gain->SetMax(60);
    gain->SetName("Gain A");
    a.FindT<char>(Key(5, 3))->SetMaxCount(64);

    EXPECT_EQ(gain->max(), 60);
    EXPECT_EQ(gain->name(), "Gain A");
    EXPECT_FALSE(gain->SharesDescription(type[0]));
    EXPECT_TRUE(a[1].SharesDescription(type[1])) << "only the changed objects take copies";
    for (const ObjectList* other : std::initializer_list<const ObjectList*>{&type, &b}) {
        EXPECT_EQ(other->FindT<int>(Key(5, 1))->max(), 120);
        EXPECT_EQ(other->FindT<int>(Key(5, 1))->name(), "Gain");
        EXPECT_EQ(other->FindT<char>(Key(5, 3))->maxcount(), 32);
    }
    EXPECT_EQ(Written(type), before);
    EXPECT_EQ(Written(b), before);

    // A copy of the changed device shares the device's own description.
    ObjectList c(a);
    EXPECT_TRUE(c[0].SharesDescription(a[0]));
    EXPECT_EQ(c.FindT<int>(Key(5, 1))->name(), "Gain A");
}

TEST(ObjectListSharing, SettingWhatTheDescriptionHoldsKeepsItShared)
{
    const ObjectList type = TypeList();
    const std::string before = Written(type);
    struct Case {
        const char* what;
        std::function<void(ObjectList&)> set;
        bool shared; // afterwards, the changed object's description
    };
    const std::vector<Case> cases = {
        {"max as held", [](ObjectList& l) { EXPECT_TRUE(l.FindT<int>(Key(5, 1))->SetMax(120)); }, true},
        {"min as held", [](ObjectList& l) { EXPECT_TRUE(l.FindT<int>(Key(5, 1))->SetMin(-600)); }, true},
        {"range as held", [](ObjectList& l) { l.FindT<int>(Key(5, 1))->SetRange(-600, 120); }, true},
        {"default as held", [](ObjectList& l) { l.FindT<float>(Key(5, 2))->SetDef(1.5f); }, true},
        {"initial as held", [](ObjectList& l) { l.FindT<float>(Key(5, 2))->SetInit(1.5f); }, true},
        {"float max as held", [](ObjectList& l) { l.FindT<float>(Key(5, 2))->SetMax(100.0f); }, true},
        {"another max", [](ObjectList& l) { l.FindT<int>(Key(5, 1))->SetMax(119); }, false},
        {"another min", [](ObjectList& l) { l.FindT<int>(Key(5, 1))->SetMin(-599); }, false},
        {"one end of the range", [](ObjectList& l) { l.FindT<int>(Key(5, 1))->SetRange(-600, 121); }, false},
        // Equal as numbers, written differently.
        {"float min -0", [](ObjectList& l) { EXPECT_TRUE(l.FindT<float>(Key(5, 2))->SetMin(-0.0f)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectList device(type);
        const std::string held = Written(device);
        c.set(device);
        int own = 0;
        for (int i = 0; i < type.GetCount(); ++i)
            own += device[i].SharesDescription(type[i]) ? 0 : 1;
        EXPECT_EQ(own, c.shared ? 0 : 1);
        if (c.shared) {
            EXPECT_EQ(Written(device), held);
        }
        EXPECT_EQ(Written(type), before);
    }
}

TEST(ObjectListSharing, KeysAddedOrRemovedOnADeviceLeaveTheTypeAndObjectsInPlace)
{
    ObjectList type = TypeList();
    const std::string before = Written(type);
    ObjectList device(type);
    std::vector<const ObjectO*> addresses;
    for (int i = 0; i < device.GetCount(); ++i)
        addresses.push_back(&device[i]);

    // Enough new objects to need more room several times over.
    for (uint16_t s = 100; s < 400; ++s) {
        auto o = std::make_unique<ObjectT<int>>(9, s);
        o->data[0] = s;
        ObjectO* stored = device.AddObject(Key(9, s), std::move(o));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored, device.Find(Key(9, s)));
    }
    EXPECT_TRUE(device.RemoveObject(Key(5, 2)));
    EXPECT_FALSE(device.SharesLayout(type));
    EXPECT_EQ(device.GetCount(), 3 + 300);
    EXPECT_EQ(&device[0], addresses[0]);
    EXPECT_EQ(device.Find(Key(5, 3)), addresses[2]);
    EXPECT_EQ(device.Find(Key(5, 4)), addresses[3]);
    EXPECT_EQ(device.FindT<int>(Key(9, 250))->data[0], 250);
    EXPECT_EQ(device.FindIndex(Key(5, 3)), 1);

    EXPECT_EQ(type.GetCount(), 4);
    EXPECT_EQ(type.Find(Key(9, 100)), nullptr);
    ASSERT_NE(type.Find(Key(5, 2)), nullptr);
    EXPECT_EQ(Written(type), before);

    // Replacing an object keeps its place and its address.
    auto replacement = std::make_unique<ObjectT<int>>(5, 4);
    replacement->data = {1, 2, 3};
    EXPECT_EQ(device.AddObject(Key(5, 4), std::move(replacement)), addresses[3]);
    EXPECT_EQ(device.FindT<int>(Key(5, 4))->data, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(type.FindT<int>(Key(5, 4))->data, std::vector<int>(40, 7));

    // A copy of a list with a hole left by a removal holds every object.
    ObjectList again(device);
    ASSERT_EQ(again.GetCount(), device.GetCount());
    for (int i = 0; i < device.GetCount(); ++i) {
        EXPECT_EQ(again.GetKey(i), device.GetKey(i));
        EXPECT_TRUE(again[i].Equals(device[i])) << i;
    }
}

TEST(ObjectListSharing, DevicesOnManyThreadsCopyReadAndChangeTheirOwnWhileTheTypeStaysAsItWas)
{
    const ObjectList type = TypeList();
    const std::string before = Written(type);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&type, &wrong, t] {
            for (int round = 0; round < 200; ++round) {
                ObjectList device(type);
                auto* gain = device.FindT<int>(Key(5, 1));
                gain->data[0] = t * 1000 + round;
                if (t % 2 == 0)
                    gain->SetMax(t + round); // a description of its own
                ObjectList copy(device);
                if (copy.FindT<int>(Key(5, 1))->data[0] != t * 1000 + round)
                    ++wrong;
                if (copy.FindT<int>(Key(5, 1))->max() != (t % 2 == 0 ? t + round : 120))
                    ++wrong;
                if (copy.FindT<float>(Key(5, 2))->def() != 1.5f || copy[2].name() != "Label")
                    ++wrong;
                copy.AddObject(Key(9, static_cast<uint16_t>(t)), std::make_unique<ObjectT<int>>());
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Written(type), before);
}

} // namespace
