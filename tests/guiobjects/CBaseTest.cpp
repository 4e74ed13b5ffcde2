#include "TestObjects.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CInit SampleRecord()
{
    CInit r(15, PackPos(ALIGN_RIGHT, 4, 60), PackPos(ALIGN_CENTER, -2, 18), "Gain", 3, 17);
    r.key = 12;
    r.hasChildren = true;
    r.reserved = 5;
    r.params.Add("AddVal", "1/a/");
    r.params.Add("Color", "red");
    r.params.Add("AddVal", "2/b/");
    r.params.Add("Readonly", "");
    return r;
}

std::vector<TestLabelObj*> SubscribersOf(CDispatchBase& d, uint32_t dev, uint16_t id, uint16_t sid)
{
    std::vector<TestLabelObj*> out;
    d.GetSubscribersOf<TestLabelObj>(dev, ObjectKey::Make(id, sid), out);
    return out;
}

} // namespace

TEST(CInit, RecordFromScratchAndParameters)
{
    const CInit blank;
    EXPECT_EQ(UnpackPos(blank.x), (LogPos{ALIGN_LEFT, 0, 0}));
    EXPECT_EQ(UnpackPos(blank.y), (LogPos{ALIGN_TOP, 0, 0}));
    EXPECT_TRUE(blank.params.IsEmpty());

    const CInit r = SampleRecord();
    EXPECT_EQ(r.ObjectKey(), 3u + 17u * 65536u);
    EXPECT_EQ(r.params.GetAll("AddVal"), (std::vector<std::string>{"1/a/", "2/b/"}));
    EXPECT_EQ(r.params.Get("Color"), "red");
    EXPECT_TRUE(r.params.Has("Readonly")) << "a name without a value counts by its presence";
    EXPECT_FALSE(r.params.Has("readonly")) << "names are case-sensitive";
    EXPECT_EQ(r.params.Get("Missing", "x"), "x");
    EXPECT_EQ(r.params.GetKey(2), "AddVal");
}

TEST(CBase, InitCopiesAForeignRecordAndRecordsTheSubscriptionWithoutRegistering)
{
    CDispatchBase d;
    TestLabelObj obj;
    obj.SetDispatcher(&d);
    const CInit r = SampleRecord();
    ASSERT_TRUE(obj.Init(9, r));
    EXPECT_EQ(obj.init, r);
    ASSERT_EQ(obj.GetSubscriptions().size(), 1u);
    EXPECT_EQ(obj.GetSubscriptions()[0].devId, 9u);
    EXPECT_EQ(obj.GetSubscriptions()[0].Key(), r.ObjectKey());
    EXPECT_TRUE(SubscribersOf(d, 9, 3, 17).empty()) << "recorded, not registered";

    obj.RegisterAll();
    EXPECT_EQ(SubscribersOf(d, 9, 3, 17), std::vector<TestLabelObj*>{&obj});
}

TEST(CBase, InitWithItsOwnRecordOnlyRecordsTheSubscription)
{
    TestLabelObj obj;
    obj.init = SampleRecord();
    obj.init.name = "Own";
    ASSERT_TRUE(obj.Init(4, obj.init));
    EXPECT_EQ(obj.init.name, "Own");
    EXPECT_EQ(obj.init.params.GetCount(), 4);
    ASSERT_EQ(obj.GetSubscriptions().size(), 1u);
    EXPECT_EQ(obj.GetSubscriptions()[0].devId, 4u);
}

TEST(CBase, CloneOfATemplateObjectIsSubscribedForDeviceZero)
{
    CDispatchBase d;
    TestLabelObj source;
    source.init = SampleRecord();
    source.SetDesign(true);
    source.SetDispatcher(&d); // a template's object: dispatcher, no subscription

    std::unique_ptr<CBase> clone(source.Clone());
    auto* c = dynamic_cast<TestLabelObj*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->inits, 1) << "a clone runs its class's Init";
    EXPECT_EQ(c->text(), "Gain");
    EXPECT_EQ(c->init, source.init);
    EXPECT_TRUE(c->IsDesign());
    EXPECT_EQ(c->GetDispatcher(), &d);
    ASSERT_EQ(c->GetSubscriptions().size(), 1u);
    EXPECT_EQ(c->GetSubscriptions()[0].devId, 0u);
    EXPECT_EQ(SubscribersOf(d, 0, 3, 17), std::vector<TestLabelObj*>{c});
    EXPECT_TRUE(source.GetSubscriptions().empty());
}

TEST(CBase, CloneTakesTheDeviceOfTheFirstOfSeveralSubscriptions)
{
    CDispatchBase d;
    TestLabelObj source;
    source.SetDispatcher(&d);
    source.Init(7, SampleRecord());
    source.Subscribe(8, 1, 1);
    source.RegisterAll();

    std::unique_ptr<CBase> clone(source.Clone());
    ASSERT_EQ(clone->GetSubscriptions().size(), 1u);
    EXPECT_EQ(clone->GetSubscriptions()[0].devId, 7u);
    EXPECT_EQ(clone->GetSubscriptions()[0].Key(), ObjectKey::Make(3, 17));
    EXPECT_EQ(SubscribersOf(d, 7, 3, 17).size(), 2u);
    EXPECT_FALSE(clone->IsDesign());
}

TEST(CBase, CloneWithoutDispatcherRecordsButRegistersNothing)
{
    TestLabelObj source;
    source.init = SampleRecord();
    std::unique_ptr<CBase> clone(source.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetDispatcher(), nullptr);
    EXPECT_EQ(clone->GetSubscriptions().size(), 1u);
}

TEST(CBase, DestroyingAnObjectUnregistersEverySubscription)
{
    CDispatchBase d;
    auto obj = std::make_unique<TestLabelObj>();
    obj->SetDispatcher(&d);
    obj->Init(5, SampleRecord());
    obj->Subscribe(5, 3, 18);
    obj->RegisterAll();
    ASSERT_EQ(SubscribersOf(d, 5, 3, 17).size(), 1u);
    ASSERT_EQ(SubscribersOf(d, 5, 3, 18).size(), 1u);

    obj.reset();
    EXPECT_EQ(d.GetObjectSubscribers(5, ObjectKey::Make(3, 17))->GetCount(), 0);
    EXPECT_EQ(d.GetObjectSubscribers(5, ObjectKey::Make(3, 18))->GetCount(), 0);
    // A value change afterwards reaches nobody (and does not crash).
    int v = 3;
    const uint32_t key = ObjectKey::Make(3, 17);
    EXPECT_GE(d.SetValueAt(5, &key, v, 0, 0, nullptr), -1);
}

TEST(CBase, DefaultsOfTheVirtualOperations)
{
    TestGroupObj g;
    EXPECT_EQ(g.CBase::GetTypeName(), "base");
    EXPECT_EQ(g.GetSecondBeamMode(), 0);
    EXPECT_FALSE(g.Refresh());
    EXPECT_EQ(g.GetKey(), reinterpret_cast<uintptr_t>(static_cast<CDispatchObject0*>(&g)));
}

TEST(CBaseT, ChildControlsArePlacedByTheirRecordAndFollowTheirParent)
{
    QWidget window; // first, so that it goes last and never deletes the group
    TestGroupObj group;
    group.init.x = PackPos(ALIGN_SIZE, 0, 0);
    group.init.y = PackPos(ALIGN_SIZE, 0, 0);
    window.resize(300, 200);
    window.show();
    group.GetCtrl()->setParent(&window);
    group.show();
    EXPECT_EQ(group.geometry(), QRect(0, 0, 300, 200));

    TestLabelObj a, b;
    a.init = CInit(15, PackPos(ALIGN_CENTER, 0, 100), PackPos(ALIGN_TOP, 10, 20), "a", 1, 1);
    b.init = CInit(15, PackPos(ALIGN_RIGHT, 10, 50), PackPos(ALIGN_BOTTOM, 10, 20), "b", 1, 2);
    EXPECT_EQ(group.AddChild(&a, 0), 0);
    EXPECT_EQ(group.AddChild(&b, 0), 0);
    EXPECT_EQ(a.parentWidget(), &group);
    EXPECT_EQ(a.geometry(), QRect(100, 10, 100, 20));
    EXPECT_EQ(b.geometry(), QRect(240, 170, 50, 20));

    window.resize(600, 400);
    EXPECT_EQ(group.geometry(), QRect(0, 0, 600, 400));
    EXPECT_EQ(a.geometry(), QRect(250, 10, 100, 20));
    EXPECT_EQ(b.geometry(), QRect(540, 370, 50, 20));
}
