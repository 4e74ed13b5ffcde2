// The group list over a Qt tab bar, filled by the device system as groups
// come and go, built offscreen; a user's click on a tab is announced, the
// system's own selections are not.

#include "system/ui/GroupTabBar.h"
#include "../system/GroupFixture.h"
#include "TestEvents.h"

#include <QSignalSpy>
#include <QTest>

namespace {

class GroupTabBarTest : public GroupSystemTest {
protected:
    void SetUp() override
    {
        GroupSystemTest::SetUp();
        bar.resize(600, 40);
        sys.SetGroupTabs(&bar);
        sys.GroupInit();
    }
    void TearDown() override
    {
        sys.ClearGroups();
        sys.SetGroupTabs(nullptr);
        GroupSystemTest::TearDown();
    }
    QStringList Labels() const
    {
        QStringList out;
        for (int i = 0; i < bar.count(); ++i)
            out << bar.tabText(i);
        return out;
    }

    GroupTabBar bar;
};

} // namespace

TEST_F(GroupTabBarTest, TabsFollowTheGroupsOfTheSystem)
{
    EXPECT_EQ(bar.objectName(), "GroupView");
    ASSERT_EQ(bar.count(), 1);
    EXPECT_EQ(bar.TabKey(0), 0);
    EXPECT_EQ(bar.tabText(0), " ");
    EXPECT_FALSE(bar.isTabVisible(0)) << "a blank tab takes room from the groups' own";
    sys.GroupInit();
    EXPECT_EQ(bar.count(), 1) << "the tab with key 0 exists once";

    const int a = AddGroup("Front & Back");
    const int b = AddGroup();
    EXPECT_EQ(Labels(), (QStringList{" ", "Front && Back", "GROUP_0"}));
    EXPECT_EQ(bar.TabKey(2), b);

    _GROUP_COMMAND_PARAM p;
    p.id = b;
    p.name = "Stage";
    sys.CheckForGrouping(3, p);
    EXPECT_EQ(bar.tabText(bar.TabIndex(b)), "Stage");

    sys.GUI_SelectGroup(a, false);
    EXPECT_EQ(bar.GetCurrentGroupTab(), a);
    sys.GUI_RemoveGroup(a, false, false, true);
    EXPECT_EQ(bar.TabIndex(a), -1);
    EXPECT_EQ(Labels(), (QStringList{" ", "Stage"}));
    EXPECT_EQ(bar.TabKey(7), -1);
}

TEST_F(GroupTabBarTest, OnlyTheUsersChoiceIsAnnounced)
{
    const int a = AddGroup("A");
    const int b = AddGroup("B");
    bar.show();
    ASSERT_TRUE(WaitExposed(&bar));
    QSignalSpy spy(&bar, &GroupTabBar::groupSelected);
    sys.GUI_SelectGroup(a, false);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(bar.TabIndex(b)).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), b);
    EXPECT_EQ(bar.GetCurrentGroupTab(), b);
}
