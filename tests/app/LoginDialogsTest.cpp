#include "app/ModeDlg3C.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <time.h>

namespace {

// Runs `act` on the next modal dialog once it is open.
void OnNextModal(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Clicks a check box or radio button on its indicator (a click right of its
// text is no click on it).
void ClickIndicator(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

} // namespace

TEST(ModeDlg3C, ShowsTheLevelsItMayOffer)
{
    ModeDlg3C dlg;
    EXPECT_EQ(dlg.windowTitle(), "User Mode");
    ModeDialogState state;
    state.mode = ModeDialogState::Manufacturer;
    state.debugMode = true;
    dlg.Fill(state);
    dlg.show();
    EXPECT_TRUE(dlg.modeButton(ModeDialogState::Manufacturer)->isChecked());
    EXPECT_FALSE(dlg.modeButton(ModeDialogState::SuperUser)->isVisible()); // no stored password
    EXPECT_TRUE(dlg.debugmode->isChecked());
    EXPECT_FALSE(dlg.manid->isVisible());
    EXPECT_EQ(dlg.modeButton(0)->text(), "User");
    EXPECT_EQ(dlg.modeButton(1)->text(), "Manufacturer");
    EXPECT_EQ(dlg.debugmode->text(), "Debug Mode");

    state.offerSuperUser = true;
    state.mode = ModeDialogState::SuperUser;
    state.showManId = true;
    state.manIds = {{7, "Seven"}, {5, "Five"}};
    state.manIdIndex = 1;
    dlg.Fill(state);
    EXPECT_TRUE(dlg.modeButton(ModeDialogState::SuperUser)->isVisible());
    EXPECT_TRUE(dlg.modeButton(ModeDialogState::SuperUser)->isChecked());
    EXPECT_TRUE(dlg.manid->isVisible());
    EXPECT_EQ(dlg.manid->count(), 2);
    EXPECT_EQ(dlg.manid->currentText(), "Five");

    // The user's choice is what Read returns.
    QApplication::processEvents(); // lays the shown buttons out
    ClickIndicator(dlg.modeButton(ModeDialogState::User));
    ClickIndicator(dlg.debugmode);
    dlg.manid->setCurrentIndex(0);
    ModeDialogState out = state;
    dlg.Read(out);
    EXPECT_EQ(out.mode, ModeDialogState::User);
    EXPECT_FALSE(out.debugMode);
    EXPECT_EQ(out.manIdIndex, 0);
}

TEST(QtLoginDialogs, ModeDialogOkAndCancel)
{
    QtLoginDialogs dialogs;
    ModeDialogState state;
    state.mode = ModeDialogState::Manufacturer;
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<ModeDlg3C*>(w);
        ASSERT_NE(dlg, nullptr);
        ClickIndicator(dlg->debugmode);
        QTest::mouseClick(dlg->ok, Qt::LeftButton);
    });
    EXPECT_TRUE(dialogs.RunModeDialog(state));
    EXPECT_EQ(state.mode, ModeDialogState::Manufacturer);
    EXPECT_TRUE(state.debugMode);

    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<ModeDlg3C*>(w);
        ASSERT_NE(dlg, nullptr);
        ClickIndicator(dlg->debugmode);
        QTest::mouseClick(dlg->cancel, Qt::LeftButton);
    });
    EXPECT_FALSE(dialogs.RunModeDialog(state));
    EXPECT_TRUE(state.debugMode); // unchanged by a cancelled dialog
}

TEST(QtLoginDialogs, PasswordPromptIsMaskedAndTitled)
{
    QtLoginDialogs dialogs;
    QString title;
    bool masked = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<AskPwDlg2C*>(w);
        ASSERT_NE(dlg, nullptr);
        title = dlg->windowTitle();
        masked = dlg->pw->echoMode() == QLineEdit::Password;
        QTest::keyClicks(dlg->pw, "s3cret");
        QTest::mouseClick(dlg->ok, Qt::LeftButton);
    });
    std::string entered;
    EXPECT_TRUE(dialogs.AskPassword("Password for Manufacturer", entered));
    EXPECT_EQ(entered, "s3cret");
    EXPECT_EQ(title, "Password for Manufacturer");
    EXPECT_TRUE(masked);

    for (const char* t : {"Password for SuperUser", "Password for Debug"}) {
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<AskPwDlg2C*>(w);
            ASSERT_NE(dlg, nullptr);
            title = dlg->windowTitle();
            QTest::keyClicks(dlg->pw, "x");
            QTest::mouseClick(dlg->cancel, Qt::LeftButton);
        });
        entered = "kept";
        EXPECT_FALSE(dialogs.AskPassword(t, entered));
        EXPECT_EQ(entered, "kept");
        EXPECT_EQ(title, t);
    }
}

TEST(QtLoginDialogs, MessageIsPlainText)
{
    QtLoginDialogs dialogs;
    QString text;
    Qt::TextFormat format = Qt::RichText;
    OnNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        text = box->text();
        format = box->textFormat();
        box->accept();
    });
    dialogs.Message("Wrong Password");
    EXPECT_EQ(text, "Wrong Password");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_FALSE(dialogs.IsCtrlDown()); // nobody holds a key offscreen
}

// The pause after a wrong password lasts its time and serves the window's
// events meanwhile, sleeping between them: it once spun on processEvents and
// kept a processor busy for the whole pause.
TEST(QtLoginDialogs, PauseServesEventsAndSleepsBetweenThem)
{
    QtLoginDialogs dialogs;
    bool served = false;
    QTimer::singleShot(10, [&] { served = true; });
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const auto wall0 = std::chrono::steady_clock::now();
    const auto cpu0 = cpu();
    dialogs.Pause(std::chrono::milliseconds(300));
    const auto busy = std::chrono::duration_cast<std::chrono::milliseconds>(cpu() - cpu0);
    EXPECT_GE(std::chrono::steady_clock::now() - wall0, std::chrono::milliseconds(300));
    EXPECT_TRUE(served);
    // Processor time is the thread's own, whatever the machine's load.
    EXPECT_LT(busy.count(), 150);
}
