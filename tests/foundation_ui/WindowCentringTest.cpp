// Windows placed over the main window at their first show: dialogs without a
// parent, message boxes that size themselves while they show, plain windows;
// kept inside the room where they fit; left alone where their code placed
// them, once the user has moved them, and for popups.
#include "foundation/ui/WindowCentring.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(WindowCentring, CentresInsideTheRoomWhereItFits)
{
    const QRect bounds(0, 0, 1000, 800);
    const struct {
        const char* what;
        QSize size;
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {"centred", {200, 100}, QRect(100, 100, 600, 400), {300, 250}},
        {"past the right and bottom", {400, 300}, QRect(700, 600, 300, 200), {600, 500}},
        {"past the left and top", {400, 300}, QRect(-100, -50, 200, 100), {0, 0}},
        {"wider than the room", {1200, 100}, QRect(100, 100, 600, 400), {0, 250}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowCentring::CentredPos(c.size, c.anchor, bounds), c.expected) << c.what;
    EXPECT_EQ(WindowCentring::CentredPos({200, 100}, QRect(-500, 0, 100, 100), QRect()), QPoint(-549, 0))
        << "without a room the centre alone counts";
}

class Centring : public ::testing::Test {
protected:
    Centring()
    {
        main.setGeometry(kMainAt);
        main.show();
    }
    void ExpectCentred(const QWidget& w, const char* what) const
    {
        const QPoint d = w.frameGeometry().center() - main.frameGeometry().center();
        EXPECT_LE(d.manhattanLength(), 2) << what << " is off by " << d.x() << "," << d.y();
    }
    // Off the offscreen screen's centre, so a window centred on the screen is told apart.
    const QRect kMainAt{300, 200, 900, 700};
    QWidget main;
    WindowCentring centring{main};
};

TEST_F(Centring, DialogsAndWindowsWithoutAParentOpenOverTheMainWindow)
{
    QDialog dialog;
    dialog.resize(300, 200);
    dialog.show();
    ExpectCentred(dialog, "a dialog");

    QWidget window(nullptr, Qt::Window);
    window.resize(500, 260);
    window.show();
    ExpectCentred(window, "a window");

    // Moved by the user and shown again: it stays there.
    window.hide();
    window.move(320, 220);
    window.show();
    EXPECT_EQ(window.pos(), QPoint(320, 220));
}

TEST_F(Centring, AMessageBoxThatSizesItselfWhileItShowsStaysCentred)
{
    QMessageBox box(QMessageBox::Warning, QString(),
                    QString("A long text that makes the box lay itself out wider than it started. ").repeated(4),
                    QMessageBox::Ok);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        seen = box.isVisible();
        ExpectCentred(box, "the box");
        box.accept();
    });
    box.exec();
    EXPECT_TRUE(seen);
}

TEST_F(Centring, WindowsPlacedByTheirCodeAndPopupsAreLeftAlone)
{
    QWidget placed(nullptr, Qt::Window);
    placed.setGeometry(40, 50, 200, 100);
    placed.show();
    EXPECT_EQ(placed.geometry().topLeft(), QPoint(40, 50));

    QMenu menu;
    menu.addAction("entry");
    menu.popup(QPoint(60, 70));
    EXPECT_EQ(menu.pos(), QPoint(60, 70));
    menu.hide();
}
