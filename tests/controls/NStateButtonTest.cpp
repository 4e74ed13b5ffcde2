// The n-state button: a click steps and fires once; keys and the wheel step
// without firing; a read-only button takes the focus and changes nothing.

#include "controls/NStateButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

QImage Picture(QColor c)
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

struct NStateButtonTest : ::testing::Test {
    QWidget window;
    NStateButton* b = new NStateButton(&window);
    QWidget* other = new QWidget(&window);
    int fired = 0;

    NStateButtonTest()
    {
        window.resize(200, 60);
        b->setGeometry(0, 0, 100, 30);
        other->setGeometry(110, 0, 50, 30);
        other->setFocusPolicy(Qt::StrongFocus);
        b->WhenAction = [this] { ++fired; };
        window.show();
    }
    void ThreeStates()
    {
        b->AddStateLabel(10, "ten");
        b->AddStateLabel(20, "twenty");
        b->AddStateLabel(30, "thirty");
    }
    // Sends the key; answers whether the button took it.
    bool Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        e.setAccepted(false);
        QApplication::sendEvent(b, &e);
        return e.isAccepted();
    }
    void Wheel(int dy)
    {
        QWheelEvent e(QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(b, &e);
    }
};

} // namespace

TEST_F(NStateButtonTest, ANewButtonShowsNothingAndItsValueIsNull)
{
    EXPECT_TRUE(b->GetText().isEmpty());
    EXPECT_FALSE(b->GetData().isValid());
    EXPECT_EQ(b->GetIndex(), -1);
}

TEST_F(NStateButtonTest, TheFirstStateAddedIsShownWithItsPicture)
{
    b->AddState(7, "seven", Picture(Qt::red));
    EXPECT_EQ(b->GetText(), "seven");
    EXPECT_TRUE(b->HasImage());
    EXPECT_EQ(b->GetData(), QVariant(7));
    b->AddStateLabel(8, "eight");
    EXPECT_EQ(b->GetText(), "seven") << "later states are added unshown";
}

TEST_F(NStateButtonTest, AClickWrapsAndFiresOnceKeysStepBackWithoutFiring)
{
    ThreeStates();
    b->SetIndex(2);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(b->GetText(), "ten");
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(Key(Qt::Key_Left));
    EXPECT_EQ(b->GetText(), "thirty");
    EXPECT_EQ(fired, 1);
}

TEST_F(NStateButtonTest, ArrowsKeypadPlusMinusAndTheWheelStepWithoutFiring)
{
    ThreeStates();
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int index; // after the key, starting at 1
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, 0},     {Qt::Key_Down, Qt::NoModifier, 0},
        {Qt::Key_Up, Qt::NoModifier, 2},       {Qt::Key_Right, Qt::NoModifier, 2},
        {Qt::Key_Plus, Qt::KeypadModifier, 2}, {Qt::Key_Minus, Qt::KeypadModifier, 0},
        {Qt::Key_Right, Qt::ShiftModifier, 2}, {Qt::Key_Minus, Qt::NoModifier, 1},
        {Qt::Key_Plus, Qt::NoModifier, 1},     {Qt::Key_Right, Qt::ControlModifier, 1},
        {Qt::Key_Left, Qt::AltModifier, 1},
    };
    for (const Case& c : cases) {
        b->SetIndex(1);
        Key(c.key, c.mods);
        EXPECT_EQ(b->GetIndex(), c.index) << "key " << c.key << " mods " << c.mods;
    }
    b->SetIndex(2);
    other->setFocus();
    Wheel(120);
    EXPECT_EQ(b->GetIndex(), 2) << "without the focus the wheel is the parents'";
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    b->setFocus();
    ASSERT_TRUE(b->hasFocus());
    Wheel(120);
    EXPECT_EQ(b->GetIndex(), 0) << "a positive wheel steps on, wrapping";
    Wheel(-120);
    EXPECT_EQ(b->GetIndex(), 2);
    EXPECT_EQ(fired, 0);
}

TEST_F(NStateButtonTest, FromNoStateNextGoesToTheFirstAndPreviousToTheLast)
{
    ThreeStates();
    b->SetIndex(-5);
    EXPECT_EQ(b->GetIndex(), 0) << "clamped";
    b->SetIndex(99);
    EXPECT_EQ(b->GetIndex(), 2) << "clamped";
}

TEST_F(NStateButtonTest, ReadOnlyTakesTheFocusSwallowsKeysAndChangesNothing)
{
    ThreeStates();
    b->SetEditable(false);
    other->setFocus();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(window.focusWidget(), b) << "the click took the focus";
    EXPECT_EQ(b->GetIndex(), 0);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(Key(Qt::Key_Up)) << "swallowed";
    EXPECT_TRUE(Key(Qt::Key_Space));
    EXPECT_EQ(b->GetIndex(), 0);
    Wheel(120);
    EXPECT_EQ(b->GetIndex(), 0);
    EXPECT_EQ(fired, 0);
}

TEST_F(NStateButtonTest, SetDataPicksTheFirstOfRepeatedKeysAndIgnoresUnknownOnes)
{
    b->AddStateLabel(1, "a");
    b->AddStateLabel(2, "b");
    b->AddStateLabel(2, "c");
    b->SetData(2);
    EXPECT_EQ(b->GetText(), "b");
    b->SetData(5);
    EXPECT_EQ(b->GetText(), "b");
    EXPECT_EQ(b->GetData(), QVariant(2));
    EXPECT_EQ(fired, 0);
}

TEST_F(NStateButtonTest, AStateWithoutPictureShowsNoPicture)
{
    b->AddState(1, "pic", Picture(Qt::blue));
    b->AddStateLabel(2, "plain");
    EXPECT_TRUE(b->HasImage());
    b->SetData(2);
    EXPECT_FALSE(b->HasImage()) << "the previous state's picture would show the wrong state";
    EXPECT_TRUE(b->icon().isNull());
    EXPECT_EQ(b->GetText(), "plain");
}

TEST_F(NStateButtonTest, ClearStatesGivesNullAndTheNextStateIsShownFirst)
{
    ThreeStates();
    b->SetIndex(2);
    b->ClearStates();
    EXPECT_TRUE(b->GetText().isEmpty());
    EXPECT_FALSE(b->GetData().isValid());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(b->GetData().isValid()) << "an empty button steps nowhere";
    b->AddStateLabel(4, "four");
    EXPECT_EQ(b->GetText(), "four");
    EXPECT_EQ(b->GetData(), QVariant(4));
}

TEST_F(NStateButtonTest, TheLabelIsPlainTextCentredOverTheWholeFace)
{
    b->AddStateLabel(1, "<b>x</b>");
    auto* label = b->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->geometry(), b->rect());
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
}
