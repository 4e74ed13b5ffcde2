#include "controls/CEditHex.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct HexField : ::testing::Test {
    CEditHex edit;
    QString Text() const { return edit.text(); }
};

struct ShownHexField : ::testing::Test {
    QWidget window;
    CEditHex* edit = new CEditHex(&window);
    int lostFocus = 0;
    ShownHexField()
    {
        window.setFocusPolicy(Qt::StrongFocus);
        window.resize(200, 40);
        edit->setGeometry(10, 5, 160, 26);
        edit->WhenLostFocus = [this] { ++lostFocus; };
    }
    void SetUp() override
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
    }
};

} // namespace

TEST_F(HexField, StartsInBinaryWithTheUnitListInsideTheRightEdge)
{
    EXPECT_EQ(edit.GetUnit(), CEditHex::UnitBin);
    ASSERT_EQ(edit.UnitList()->count(), 3);
    EXPECT_EQ(edit.UnitList()->itemText(0), "int");
    EXPECT_EQ(edit.UnitList()->itemText(1), "hex");
    EXPECT_EQ(edit.UnitList()->itemText(2), "bin");
    edit.resize(150, 24);
    edit.show();
    EXPECT_EQ(edit.UnitList()->parentWidget(), &edit);
    EXPECT_EQ(edit.UnitList()->geometry(), QRect(110, 0, 40, 24));
    EXPECT_EQ(Text(), ""); // 0 in binary
}

TEST_F(HexField, SwitchingTheBaseKeepsTheNumberAndRewritesTheText)
{
    struct Case {
        long long value;
        const char* dec;
        const char* hex;
        const char* bin;
    } cases[] = {
        {10, "10", "A", "1010"},
        {-1, "4294967295", "-1", "11111111111111111111111111111111"},
        {0, "0", "0", ""},
        {255, "255", "FF", "11111111"},
        {0x100000001LL, "1", "1", "1"}, // the low 32 bits
    };
    for (const Case& c : cases) {
        edit.SetUnit(0);
        edit.SetData(c.value);
        EXPECT_EQ(Text(), c.dec);
        EXPECT_EQ(edit.SetUnit(1), 0);
        EXPECT_EQ(Text(), c.hex);
        EXPECT_EQ(edit.SetUnit(2), 0);
        EXPECT_EQ(Text(), c.bin);
        EXPECT_EQ(edit.SetUnit(0), 0);
        EXPECT_EQ(Text(), c.dec) << c.value;
    }
}

TEST_F(HexField, DecimalViewMatchesPrintfUnsigned)
{
    edit.SetUnit(0);
    for (long long v : {0LL, 1LL, -2LL, 123456789LL, 2147483648LL, -2147483648LL}) {
        edit.SetData(v);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v));
        EXPECT_EQ(Text().toStdString(), buf);
    }
}

TEST_F(HexField, UnitsAboveTwoAreRefusedAndANegativeUnitKeepsTheView)
{
    edit.SetData(10);
    EXPECT_EQ(edit.SetUnit(3), -1);
    EXPECT_EQ(edit.GetUnit(), CEditHex::UnitBin);
    EXPECT_EQ(Text(), "1010");
    EXPECT_EQ(edit.SetUnit(-1), 0);
    edit.SetData(5);
    EXPECT_EQ(Text(), "101");
}

TEST_F(HexField, TheUnitListChangesTheView)
{
    edit.SetData(10);
    edit.UnitList()->setCurrentIndex(1);
    emit edit.UnitList()->activated(1);
    EXPECT_EQ(Text(), "A");
}

TEST_F(HexField, TypedCharactersPassTheViewsFilter)
{
    struct Case {
        int unit;
        const char* typed;
        const char* shown;
    } cases[] = {
        {2, "1021x1", "1011"},
        {1, "ab1g-F", "AB1F"},
        {0, "12a3-4", "1234"},
    };
    for (const Case& c : cases) {
        edit.SetUnit(c.unit);
        edit.clear();
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(Text(), c.shown) << c.typed;
    }
    edit.SetUnit(1);
    edit.clear();
    QTest::keyClicks(&edit, "ff");
    EXPECT_EQ(edit.GetData(), 255);

    // A negative value keeps its sign editable: digits can still be typed
    // after it, a second sign cannot.
    edit.SetData(-1);
    edit.end(false);
    QTest::keyClicks(&edit, "a-");
    EXPECT_EQ(Text(), "-1A");
    EXPECT_EQ(edit.GetData(), -26);
}

TEST_F(ShownHexField, EnterHandsTheFocusToTheParentAndReports)
{
    edit->SetUnit(1);
    edit->clear();
    QTest::keyClicks(edit, "1f");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_TRUE(window.hasFocus());
    EXPECT_EQ(lostFocus, 1);
    EXPECT_EQ(edit->GetData(), 31);
}

TEST_F(ShownHexField, UnreadableTextIsPutBackToTheLastValueWhenTheFocusLeaves)
{
    edit->SetUnit(1);
    edit->SetData(0x1234);
    QTest::keyClicks(edit, "56789"); // nine digits: more than 32 bits
    EXPECT_EQ(edit->GetData(), std::nullopt);
    window.setFocus();
    EXPECT_EQ(lostFocus, 0) << "no new number: nothing to report";
    EXPECT_EQ(edit->text(), "1234");
    EXPECT_EQ(edit->GetData(), 0x1234);
}
