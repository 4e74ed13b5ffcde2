#include "TestEvents.h"
#include "controls/MyEditDoubleSpin.h"
#include "controls/MyEditString.h"
#include "controls/SpinButtonsZyr.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A shown window holding one field of type F and a focusable plain widget
// that takes the focus away from it.
template <class F> struct ShownField : ::testing::Test {
    QWidget window;
    F* field = new F(&window);
    QWidget* other = new QWidget(&window);
    int lostFocus = 0;

    ShownField()
    {
        window.setFocusPolicy(Qt::StrongFocus);
        other->setFocusPolicy(Qt::StrongFocus);
        window.resize(240, 80);
        field->setGeometry(10, 5, 160, 26);
        other->setGeometry(10, 40, 20, 20);
        field->WhenLostFocus = [this] { ++lostFocus; };
    }
    void SetUp() override
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(WaitActive(&window));
        Focus();
    }
    void Focus()
    {
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
    }
    // Types the text into the emptied field and moves the focus elsewhere.
    void TypeAndLeave(const QString& text)
    {
        Focus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        other->setFocus();
    }
};

using StringField = ShownField<MyEditString>;
using DoubleField = ShownField<MyEditDouble>;
using SpinField = ShownField<MyEditDoubleSpin>;

} // namespace

TEST_F(StringField, EnterHandsTheFocusToTheParentAndRunsWhenLostFocusOnce)
{
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(window.hasFocus());
    EXPECT_EQ(lostFocus, 1);
    EXPECT_EQ(field->text(), "abc");

    Focus();
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(lostFocus, 2) << "the keypad's Enter too";
    Focus();
    other->setFocus();
    EXPECT_EQ(lostFocus, 3) << "any loss of the focus";
}

TEST_F(StringField, AFieldWithoutParentKeepsTheFocusOnEnter)
{
    MyEditString alone;
    int lost = 0;
    alone.WhenLostFocus = [&] { ++lost; };
    alone.show();
    QApplication::setActiveWindow(&alone);
    ASSERT_TRUE(WaitActive(&alone));
    alone.setFocus();
    QTest::keyClick(&alone, Qt::Key_Return);
    EXPECT_TRUE(alone.hasFocus());
    EXPECT_EQ(lost, 0);
}

TEST_F(DoubleField, LosingTheFocusClampsIntoTheRangeThenRunsWhenLostFocus)
{
    field->MinMax(0, 10);
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"12", "10"}, {"", "0"}, {"-3", "0"}, {"7.5", "7.5"}, {"10", "10"}, {"0", "0"}, {"1e1", "10"}, {"3,25", "3.25"},
    };
    int expected = 0;
    for (const Case& c : cases) {
        int seenAtCall = -1;
        field->WhenLostFocus = [&] {
            ++lostFocus;
            seenAtCall = field->GetData() ? static_cast<int>(*field->GetData() * 100) : -1;
        };
        TypeAndLeave(c.typed);
        EXPECT_EQ(field->text(), c.shown) << c.typed;
        EXPECT_EQ(lostFocus, ++expected) << c.typed;
        EXPECT_EQ(seenAtCall, static_cast<int>(QString(c.shown).toDouble() * 100)) << "clamped before the call";
    }
}

TEST_F(DoubleField, EnterCommitsThroughTheParent)
{
    field->MinMax(0, 10);
    QTest::keyClicks(field, "99");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "10");
    EXPECT_EQ(lostFocus, 1);
}

TEST_F(DoubleField, TheFilterKeepsOutWhatTheConverterCannotTakeAndAnUnreadableTextIsRefused)
{
    field->MinMax(-100, 100);
    TypeAndLeave("4x2q");
    EXPECT_EQ(field->text(), "42") << "letters are not inserted";
    EXPECT_EQ(lostFocus, 1);

    // A text of filtered characters that still reads as no number.
    TypeAndLeave("1-2");
    EXPECT_EQ(field->text(), "1-2") << "the field keeps the text for correction";
    EXPECT_TRUE(field->HasError());
    EXPECT_EQ(field->toolTip(), "Invalid number");
    EXPECT_EQ(lostFocus, 1) << "nothing committed";
    EXPECT_EQ(field->palette().color(QPalette::Base), field->GetStyle().invalidPaper);

    TypeAndLeave("5");
    EXPECT_FALSE(field->HasError());
    EXPECT_EQ(lostFocus, 2);
}

TEST_F(DoubleField, APatternWithAUnitShowsItAndReadsItBack)
{
    field->MinMax(-20, 20);
    field->SetPattern("%.1f dB");
    field->SetData(-3.5);
    EXPECT_EQ(field->text(), "-3.5 dB");
    // Editing the number in front of the unit, then leaving.
    Focus();
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "3.5 dB");
    other->setFocus();
    EXPECT_EQ(field->text(), "3.5 dB");
    EXPECT_EQ(field->GetData(), 3.5);
    EXPECT_EQ(lostFocus, 1);
}

TEST(EditConvertDouble, APatternNeverReachesPrintfWithMoreThanOneConversion)
{
    EditConvertDouble c("%.2f %s%n");
    EXPECT_EQ(c.Format(1.5), "1.50 %s%n");
    EditConvertDouble none("m");
    EXPECT_EQ(none.Format(2), "2m");
    EXPECT_EQ(EditConvertDouble("%.1f %%").Format(12.25), "12.2 %");
    EXPECT_EQ(EditConvertDouble().Scan("inf").kind, EditScan::Error);
    EXPECT_EQ(EditConvertDouble().Scan("0x10").kind, EditScan::Error);
    EXPECT_EQ(EditConvertDouble().Scan("  ").kind, EditScan::Null);
    EXPECT_EQ(EditConvertDouble().Format(-1e308), "") << "Null shows empty";
}

// Every converter of the edit objects on a live field: what typing leaves in
// the field, what the field then shows, and whether it committed.
TEST_F(DoubleField, EachConverterFiltersTypingAndRefusesWhatItCannotRead)
{
    EditConvertHex hex;
    EditConvertIP ip;
    EditConvertdBf dbf;
    EditConvertdBs_48k dbs48;
    EditConvertdBs_96k dbs96;
    struct Case {
        const EditConvert* convert;
        const char* name;
        double min, max;
        const char* typed;
        const char* shown;
        bool committed;
        double value;
    } cases[] = {
        {&hex, "hex", -1e9, 1e9, "ff", "FF", true, 255},
        {&hex, "hex", -1e9, 1e9, "1g2", "12", true, 18}, // g is not inserted
        {&hex, "hex", -1e9, 1e9, "", "0", true, 0},
        {&hex, "hex", 0, 100, "FFFF", "64", true, 100},
        {&hex, "hex", -1e10, 1e10, "123456789", "123456789", false, 0}, // beyond 32 bits
        {&ip, "ip", 0, 4294967295.0, "192.168.10.20", "192.168.10.20", true, 3232238100.0},
        {&ip, "ip", 0, 4294967295.0, "10..0.0.1", "10.0.0.1", true, 167772161.0},
        {&ip, "ip", 0, 4294967295.0, "1a0.2.3", "10.2.3", false, 0}, // three parts
        {&ip, "ip", 0, 4294967295.0, "300.1.1.1", "300.1.1.1", false, 0},
        {&dbf, "dbf", 0, 1e7, "6", "6.02 dB", true, 0},
        {&dbf, "dbf", 0, 1e7, "-6 dB", "-6 dB", true, 0},
        {&dbf, "dbf", 0, 1e7, "", "", false, 0},
        {&dbf, "dbf", 0, 1e7, "loud", "loud", false, 0},
        {&dbs48, "dbs_48k", 0, 1, "-6", "6 dB/s", true, 0},
        {&dbs96, "dbs_96k", 0, 1, "", "", false, 0},
    };
    int commits = 0;
    for (const Case& c : cases) {
        field->SetConvert(c.convert);
        field->MinMax(c.min, c.max);
        field->SetData(0);
        TypeAndLeave(c.typed);
        const std::string what = std::string(c.name) + " '" + c.typed + "'";
        if (c.committed)
            ++commits;
        EXPECT_EQ(lostFocus, commits) << what;
        EXPECT_EQ(field->HasError(), !c.committed) << what;
        if (c.committed && c.value != 0) {
            EXPECT_EQ(field->GetData(), c.value) << what;
        }
        if (c.convert != &dbf || !c.committed) {
            EXPECT_EQ(field->text().toStdString(), c.shown) << what;
        }
        if (!c.committed) {
            EXPECT_EQ(field->toolTip(), c.convert->ErrorText()) << what;
        }
    }
    EXPECT_EQ(hex.ErrorText(), "Invalid hexadecimal number");
    EXPECT_EQ(ip.ErrorText(), "Invalid IP address");
}

TEST_F(DoubleField, TheDbConvertersShowWhatTheyRead)
{
    EditConvertdBf dbf;
    field->SetConvert(&dbf);
    field->MinMax(0, 1e7);
    field->SetData(1.0);
    EXPECT_EQ(field->text(), "0 dB");
    field->SetData(0.0);
    EXPECT_EQ(field->text(), "-140 dB");
    TypeAndLeave("200");
    EXPECT_EQ(field->text(), "140 dB");
    ASSERT_TRUE(field->GetData());
    EXPECT_NEAR(*field->GetData(), 1e7, 1.0);
    field->SetConvert(nullptr);
    EXPECT_EQ(&field->GetConvert() != &dbf, true);
}

TEST(SpinButtonsZyrGeometry, ButtonsTakeThreeQuartersOfTheHeightAndTheFieldOverlapsEachByTwo)
{
    struct Case {
        QRect r;
        bool visible;
        QRect dec, inc, rest;
    } cases[] = {
        // 30 high, 100 wide: min(50, 10) = 10, 0.75 * 30 = 22.5 -> 22.
        {QRect(0, 0, 100, 30), true, QRect(0, 0, 22, 30), QRect(80, 0, 22, 30), QRect(20, 0, 60, 30)},
        // Low fields keep the 10-pixel minimum.
        {QRect(0, 0, 100, 8), true, QRect(0, 0, 10, 8), QRect(92, 0, 10, 8), QRect(8, 0, 84, 8)},
        // Narrow fields: half the width when that is below 10 and above 0.75 h.
        {QRect(0, 0, 12, 4), true, QRect(0, 0, 6, 4), QRect(8, 0, 6, 4), QRect(4, 0, 4, 4)},
        // An offset rectangle.
        {QRect(5, 3, 60, 20), true, QRect(5, 3, 15, 20), QRect(52, 3, 15, 20), QRect(18, 3, 34, 20)},
        // Hidden: no buttons, the rectangle unchanged.
        {QRect(0, 0, 100, 30), false, QRect(), QRect(), QRect(0, 0, 100, 30)},
        // Nothing to place in an empty rectangle.
        {QRect(0, 0, 0, 0), true, QRect(), QRect(), QRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        const SpinButtonsZyr::Geometry g = SpinButtonsZyr::Layout(c.r, c.visible);
        EXPECT_EQ(g.dec, c.dec) << c.r.width() << "x" << c.r.height();
        EXPECT_EQ(g.inc, c.inc) << c.r.width() << "x" << c.r.height();
        EXPECT_EQ(g.rest, c.rest) << c.r.width() << "x" << c.r.height();
    }
}

TEST(SpinButtonsZyrGeometry, AddedSizeIsHalfTheWidthUpTo17)
{
    const std::pair<QSize, QSize> cases[] = {
        {QSize(100, 30), QSize(117, 30)}, {QSize(20, 10), QSize(30, 10)}, {QSize(35, 5), QSize(52, 5)},
        {QSize(1, 1), QSize(1, 1)},       {QSize(0, 0), QSize(0, 0)},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SpinButtonsZyr::AddSize(in), out) << in.width();
}

TEST_F(SpinField, TheButtonsSitAtTheSidesOfTheFieldTakeNoFocusAndShowSpinHidesThem)
{
    field->resize(100, 30);
    ASSERT_TRUE(field->spin.dec->isVisible());
    EXPECT_EQ(field->spin.dec->geometry(), QRect(0, 0, 22, 30));
    EXPECT_EQ(field->spin.inc->geometry(), QRect(80, 0, 22, 30));
    EXPECT_EQ(field->textMargins().left(), 20);
    EXPECT_EQ(field->textMargins().right(), 20);
    EXPECT_EQ(field->spin.dec->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(field->spin.inc->focusPolicy(), Qt::NoFocus);

    field->ShowSpin(false);
    EXPECT_FALSE(field->IsSpinShown());
    EXPECT_FALSE(field->spin.dec->isVisible());
    EXPECT_FALSE(field->spin.inc->isVisible());
    EXPECT_EQ(field->textMargins(), QMargins());
    field->ShowSpin(true);
    EXPECT_TRUE(field->spin.inc->isVisible());
    EXPECT_EQ(field->textMargins().left(), 20);
}

TEST_F(SpinField, UpDownTheButtonsAndTheWheelRunTheSpinActions)
{
    int up = 0, down = 0;
    field->spin.WhenInc = [&] { ++up; };
    field->spin.WhenDec = [&] { ++down; };
    field->MinMax(0, 10);
    field->SetData(5);
    other->setFocus();
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_TRUE(field->hasFocus()) << "Up takes the focus";
    EXPECT_EQ(up, 1);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(down, 1);
    EXPECT_EQ(field->text(), "5") << "the keys were used, not typed";

    QTest::mouseClick(field->spin.inc, Qt::LeftButton);
    QTest::mouseClick(field->spin.dec, Qt::LeftButton);
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 2);

    auto wheel = [&](int delta) {
        const QPointF pos(50, 10);
        QWheelEvent e(pos, field->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(field, &e);
    };
    wheel(-120);
    EXPECT_EQ(down, 3);
    wheel(120);
    EXPECT_EQ(up, 3);
    wheel(0);
    EXPECT_EQ(up, 4) << "a delta of 0 steps up";
    EXPECT_EQ(down, 3);
}

TEST_F(SpinField, ClampsOnLosingTheFocusLikeThePlainField)
{
    field->MinMax(0, 10);
    TypeAndLeave("12");
    EXPECT_EQ(field->text(), "10");
    TypeAndLeave("");
    EXPECT_EQ(field->text(), "0");
    EXPECT_EQ(lostFocus, 2);
    Focus();
    QTest::keyClicks(field, "5");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(window.hasFocus());
    EXPECT_EQ(lostFocus, 3);
}

TEST(MyEditDoubleSpinSize, TheSizeHintMakesRoomForTheButtons)
{
    MyEditDoubleSpin spin;
    MyEditDouble plain;
    EXPECT_EQ(spin.sizeHint(), SpinButtonsZyr::AddSize(plain.sizeHint()));
}
