// The tab object: pages from children with their keys, the page operations,
// a received value selecting a page, a user's choice writing its key, and
// RevealTabPage through nested tab objects.

#include "ControlFixture.h"

#include "guiobjects/CGroup.h"
#include "guiobjects/CTabControlObj.h"
#include "guiobjects/LogPos.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QTest>

using spec_dataobj::gain;

namespace {

struct CTabControlObjTest : ControlFixture {
    template <class T = int>
    std::unique_ptr<CTabControlObj<T>> Make(uint32_t key, std::vector<std::pair<std::string, std::string>> params = {})
    {
        auto t = std::make_unique<CTabControlObj<T>>();
        t->resize(300, 200);
        CInit r = Record(OT_TAB, key, "tabs");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        Bind(*t, r);
        return t;
    }
    // A child object named name with description key k; the page it becomes owns it.
    static CGroup* Child(const std::string& name, int k)
    {
        auto* g = new CGroup;
        CInit r = Record(OT_GROUP, 0, name);
        r.key = k;
        g->Init(kDev, r);
        return g;
    }
    void ClickTab(TabBarCtrl& t, int index)
    {
        QTest::mouseClick(&t.Bar(), Qt::LeftButton, {}, t.Bar().tabRect(index).center());
    }
};

} // namespace

TEST_F(CTabControlObjTest, ANewTabBarHasNoTabsNoCloseButtonsAndNoMenu)
{
    CTabControlObj<int> t;
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetCursor(), -1);
    EXPECT_FALSE(t.Bar().tabsClosable());
    EXPECT_EQ(t.Bar().contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(t.GetTypeName(), "TAB");
}

TEST_F(CTabControlObjTest, ChildKeysZeroZeroFiveGiveNoKeyNoKeyAndFiveAndTheFirstPageIsShown)
{
    auto t = Make(kInt);
    t->AddChild(Child("One", 0), 0);
    t->AddChild(Child("Two", 0), 0);
    t->AddChild(Child("Five", 5), 0);
    ASSERT_EQ(t->GetCount(), 3);
    EXPECT_FALSE(t->GetPageKey(0).isValid());
    EXPECT_FALSE(t->GetPageKey(1).isValid());
    EXPECT_EQ(t->GetPageKey(2), QVariant(5));
    EXPECT_EQ(t->Bar().tabText(2), "Five");
    EXPECT_EQ(t->GetCursor(), 0);
    t->show();
    EXPECT_TRUE(t->GetPage(0)->isVisible());
    EXPECT_FALSE(t->GetPage(2)->isVisible());
}

TEST_F(CTabControlObjTest, AddTabWithAKeyHeldGivesNoKeyAndRemoveTabFollowsKeysNotIndexes)
{
    auto t = Make(kInt);
    QWidget a, b, c;
    t->AddTab(&a, QVariant(7), "first");
    t->AddTab(&b, QVariant(7), "second");
    t->AddTab(&c, QVariant(9), "third");
    EXPECT_FALSE(t->GetPageKey(1).isValid());
    EXPECT_TRUE(t->SetTabText(QVariant(7), "renamed"));
    EXPECT_EQ(t->Bar().tabText(0), "renamed");
    EXPECT_FALSE(t->SetTabText(QVariant(3), "none"));
    t->RemoveTab(QVariant(7));
    ASSERT_EQ(t->GetCount(), 2);
    EXPECT_EQ(t->GetPageKey(1), QVariant(9)) << "key 9 stays with its page after the index moved";
    EXPECT_EQ(t->GetPage(1), &c);
    t->RemoveTab(QVariant(42));
    EXPECT_EQ(t->GetCount(), 2);
    a.setParent(nullptr);
    t->RemoveTab(QVariant());
    t->RemoveTab(QVariant(9));
    EXPECT_EQ(t->GetCount(), 0);
    EXPECT_EQ(c.parentWidget(), nullptr) << "a removed page leaves the page area";
}

TEST_F(CTabControlObjTest, AReceivedValueSelectsThePageWithThatKeyAndNeverWrites)
{
    auto t = Make<gain>(kGain);
    t->AddChild(Child("Zero", 0), 0);
    t->AddChild(Child("Two", 2), 0);
    t->AddChild(Child("Zero again", 0), 0);
    EXPECT_FALSE(t->GetPageKey(2).isValid()) << "no page holds the key 0: none again";
    QWidget keyed;
    t->AddTab(&keyed, QVariant(0), "keyed 0");
    t->AddChild(Child("Zero at last", 0), 0);
    EXPECT_EQ(t->GetPageKey(4), QVariant(0)) << "0 is a key once a page holds it";
    handler.entries.clear();
    Publish<int>(kGain, {20});
    EXPECT_EQ(t->GetCursor(), 1);
    Publish<int>(kGain, {70});
    EXPECT_EQ(t->GetCursor(), 1) << "no page with key 7";
    EXPECT_TRUE(handler.entries.empty()) << "received keys are never written back";
}

TEST_F(CTabControlObjTest, AUserChoiceWritesThePagesKeyToElemAndAPageWithoutKeyWritesNothing)
{
    auto t = Make(kTriple, {{"elem", "2"}});
    t->AddChild(Child("none", 0), 0);
    t->AddChild(Child("Four", 4), 0);
    t->show();
    handler.entries.clear();
    ClickTab(*t, 1);
    ASSERT_EQ(handler.entries.size(), 1u);
    EXPECT_EQ(handler.entries[0].values, (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(t->GetCursor(), 1) << "the bar stays as the user left it";
    handler.entries.clear();
    ClickTab(*t, 0);
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CTabControlObjTest, ReadonlySwitchesPagesButWritesNothing)
{
    auto t = Make(kInt, {{"Readonly", ""}});
    t->AddChild(Child("One", 1), 0);
    t->AddChild(Child("Two", 2), 0);
    t->show();
    handler.entries.clear();
    ClickTab(*t, 1);
    EXPECT_EQ(t->GetCursor(), 1);
    EXPECT_TRUE(handler.entries.empty());
}

TEST_F(CTabControlObjTest, ThicknessIsAppliedAndANumberlessOneIgnored)
{
    EXPECT_EQ(Make(kInt, {{"Thickness", "6"}})->GetScrollThickness(), 6);
    log.clear();
    EXPECT_EQ(Make(kInt, {{"Thickness", "thick"}})->GetScrollThickness(), 0);
    EXPECT_TRUE(Logged("Thickness"));
    EXPECT_EQ(Make(kInt)->GetScrollThickness(), 0);
}

TEST_F(CTabControlObjTest, ItFillsItsParentWhateverItsPosition)
{
    QWidget group;
    group.resize(100, 50);
    group.show();
    auto t = Make(kInt);
    t->setParent(&group);
    EXPECT_EQ(t->geometry(), QRect(0, 0, 100, 50));
    group.resize(220, 90);
    EXPECT_EQ(t->geometry(), QRect(0, 0, 220, 90));
    t->setParent(nullptr);
}

TEST_F(CTabControlObjTest, ANestedTabObjectRevealsItsOuterPageButNotThroughAGroup)
{
    auto outer = Make(kInt);
    outer->AddChild(Child("First", 1), 0);
    auto inner = std::make_unique<CTabControlObj<int>>();
    CInit ri = Record(OT_TAB, kTemp, "Inner");
    ri.key = 2;
    Bind(*inner, ri);
    inner->AddChild(Child("a", 10), 0);
    inner->AddChild(Child("b", 11), 0);
    outer->AddChild(inner.get(), 0);
    CGroup* holder = Child("Holder", 3);
    auto deep = std::make_unique<CTabControlObj<int>>();
    Bind(*deep, Record(OT_TAB, kVolt, "Deep"));
    deep->AddChild(Child("x", 20), 0);
    deep->AddChild(Child("y", 21), 0);
    holder->AddChild(deep.get(), 0);
    outer->AddChild(holder, 0);
    ASSERT_EQ(outer->GetCursor(), 0);

    Publish<int>(kTemp, {11});
    EXPECT_EQ(inner->GetCursor(), 1);
    EXPECT_EQ(outer->GetCursor(), 1) << "the outer one shows the page holding the inner tab object";
    Publish<int>(kVolt, {21});
    EXPECT_EQ(deep->GetCursor(), 1);
    EXPECT_EQ(outer->GetCursor(), 1) << "a tab object inside a group does not switch the outer one";
    outer->SetValue(1);
    EXPECT_EQ(outer->GetCursor(), 0);
    inner->SetValue(10);
    EXPECT_EQ(outer->GetCursor(), 1);
}

TEST_F(CTabControlObjTest, ADescribedPageFillsThePageAreaThroughEveryLaterLayout)
{
    auto t = Make(kInt);
    t->show();
    CGroup* page = Child("Small", 1);
    t->AddChild(page, 0);
    // The screen's zoom then places every object at its described rectangle.
    SetLogPos(page, PackPos(ALIGN_LEFT, 0, 10), PackPos(ALIGN_TOP, 0, 10));
    for (const QSize size : {QSize(300, 200), QSize(400, 260), QSize(240, 150)}) {
        t->resize(size);
        QCoreApplication::processEvents();
        const QRect area = page->parentWidget()->rect();
        EXPECT_EQ(area.width(), size.width());
        EXPECT_GT(area.height(), size.height() / 2);
        EXPECT_EQ(page->geometry(), area) << size.width() << " x " << size.height();
    }
    t->RemoveTab(QVariant(1));
    page->setParent(t.get());
    SetLogPos(page, PackPos(ALIGN_LEFT, 0, 10), PackPos(ALIGN_TOP, 0, 10));
    EXPECT_EQ(page->size(), QSize(10, 10)) << "a removed page is no longer held to the area";
    delete page;
}
