// The speaker manager window: its controls, the help texts, and a "Close"
// that ends only the dialog and its help, never the program's other windows.

#include "library/ui/SpeakerManagerC.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QColor SquareColour(const QLabel* square)
{
    return square->pixmap().toImage().pixelColor(5, 5);
}

} // namespace

TEST(SpeakerManagerCTest, HoldsTheNamedControlsAndTheHelpTexts)
{
    QMainWindow owner;
    SpeakerManagerC w(&owner);
    EXPECT_EQ(w.GetOwner(), &owner);
    struct Named {
        QWidget* widget;
        const char* name;
    } named[] = {{w.help, "help"},
                 {w.close, "close"},
                 {w.OutputGrid, "OutputGrid"},
                 {w.SpeakerGrid, "SpeakerGrid"},
                 {w.Info_Name, "Info_Name"},
                 {w.Info_IP, "Info_IP"},
                 {w.Info_Type, "Info_Type"}};
    for (const Named& n : named) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.widget->objectName().toStdString(), n.name);
        EXPECT_TRUE(w.isAncestorOf(n.widget));
    }
    EXPECT_EQ(w.help->text(), "Help");
    EXPECT_EQ(w.close->text(), "Close");
    for (QLineEdit* e : {w.Info_Name, w.Info_IP, w.Info_Type})
        EXPECT_TRUE(e->isReadOnly());
    std::vector<std::string> labels;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (!w.Help().isAncestorOf(l))
            labels.push_back(l->text().toStdString());
    for (const char* label : {"Device Type:", "Device Name:", "Device IP:"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;

    SpeakerManagerHelpC& help = w.Help();
    EXPECT_EQ(help.windowTitle(), "Speaker Manager Help");
    EXPECT_EQ(help.size(), QSize(656, 372));
    EXPECT_EQ(help.closeHelp->objectName(), "closeHelp");
    const char* texts[] = {"Channel Color Info:\n   \n   :Speaker assigned to this channel is changed\n\n"
                           "   :Parameters on Output Channel are different from Speaker\n\n",
                           "Export Speaker:\nSaves parameters of Channel to Speaker file.",
                           "Store Speaker:\nSelect a speaker from \"Set Speaker\", Set a Name and press \"Store\".",
                           "Act. Spk:\nShows the current speakers assigned on the Output Channels."};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(help.tips[i]->text().toStdString(), texts[i]);
    EXPECT_EQ(SquareColour(help.squares[0]), QColor(255, 0, 0));
    EXPECT_EQ(SquareColour(help.squares[1]), QColor(0, 0, 255));
}

// Each way out of the window runs the owner's action first, then closes the
// help and the dialog; another top-level window stays open.
TEST(SpeakerManagerCTest, EveryWayOutRunsTheOwnersActionAndLeavesOtherWindowsOpen)
{
    enum Way { CloseButton, Escape, WindowClose };
    for (Way way : {CloseButton, Escape, WindowClose}) {
        SCOPED_TRACE(way);
        QMainWindow owner;
        owner.show();
        QWidget other;
        other.show();
        SpeakerManagerC w(&owner);
        std::vector<std::string> order;
        w.SetCloseAction([&] { order.push_back(w.isVisible() ? "owner while open" : "owner after close"); });
        QTimer::singleShot(0, &w, [&] {
            w.Help().show();
            switch (way) {
            case CloseButton:
                w.close->click();
                break;
            case Escape:
                QTest::keyClick(&w, Qt::Key_Escape);
                break;
            case WindowClose:
                w.QWidget::close();
                break;
            }
        });
        w.exec();
        EXPECT_EQ(order, std::vector<std::string>{"owner while open"});
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.Help().isVisible());
        EXPECT_TRUE(owner.isVisible());
        EXPECT_TRUE(other.isVisible());
    }
}

TEST(SpeakerManagerCTest, TheHelpWindowEndsThroughItsCloseButtonOnly)
{
    SpeakerManagerHelpC help;
    int clicks = 0;
    QObject::connect(help.closeHelp, &QPushButton::clicked, [&] {
        ++clicks;
        help.done(QDialog::Rejected);
    });
    QTimer::singleShot(0, &help, [&] { QTest::keyClick(&help, Qt::Key_Escape); });
    help.exec();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(help.isVisible());
}
