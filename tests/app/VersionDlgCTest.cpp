#include "app/VersionDlgC.h"
#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "controls/AnalogMeter.h"
#include "foundation/ui/QtGuiThread.h"
#include "foundation/ui/ReadableText.h"

#include "AppTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

QColor TextColour(const QLabel* l)
{
    return l->palette().color(QPalette::WindowText);
}

} // namespace

TEST(VersionDlgCTest, BuiltWithoutMainWindowItIsARunningWindowWithTheMeterScale)
{
    ASSERT_EQ(g_MainWindow.load(), nullptr);
    VersionDlgC d;
    EXPECT_EQ(d.windowTitle(), "Running");
    EXPECT_EQ(d.size(), QSize(528, 496));
    EXPECT_TRUE(d.IsClosable());
    EXPECT_EQ(d.progress->maximum(), 10);
    EXPECT_TRUE(d.progress->isHidden());
    EXPECT_EQ(d.meter->GetMin(), 0);
    EXPECT_EQ(d.meter->GetMax(), 9);
    EXPECT_EQ(d.meter->GetPeak(), 9);
    EXPECT_EQ(d.meter->GetAngleBegin(), 180);
    EXPECT_EQ(d.meter->GetAngleEnd(), 0);
}

TEST(VersionDlgCTest, FillShowsTheVersionReadablyAndKeepsTheManufacturerHidden)
{
    const int oldId = g_ManufacturerId.load();
    const std::string oldName = g_ManufacturerName;
    g_ManufacturerId = 7;
    g_ManufacturerName = "Veltano Sample";
    VersionDlgC d;
    d.Fill(QImage());
    EXPECT_TRUE(d.background->pixmap().isNull()) << "no about picture, no background";
    EXPECT_EQ(d.appname->text(), "");
    EXPECT_EQ(d.version->text(), "Version 1.2.2");
    // The version reads on the window's fill (the grey the layout names vanishes there).
    EXPECT_GE(ContrastRatio(TextColour(d.version), d.version->palette().color(QPalette::Window)), kReadableContrast);
    EXPECT_EQ(d.manufac->text(), "Manufacturer=7 Veltano Sample");
    EXPECT_TRUE(d.manufac->isHidden());

    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    d.Fill(picture);
    EXPECT_EQ(d.background->pixmap().size(), QSize(20, 10));
    g_ManufacturerId = oldId;
    g_ManufacturerName = oldName;
}

TEST(VersionDlgCTest, WhileLoadingNoCloseRequestClosesItAndStopClosesIt)
{
    VersionDlgC d;
    d.StartStop(true);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.IsClosable());
    EXPECT_TRUE(d.ok->isHidden());
    EXPECT_FALSE(d.meter->isHidden());
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(d.testAttribute(Qt::WA_TransparentForMouseEvents));
    d.close();
    d.Close();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible()) << "close box, Escape and Close are refused while loading";

    d.StartStop(false);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.IsClosable());
    EXPECT_TRUE(d.meter->isHidden());
    EXPECT_TRUE(d.progress->isHidden());
    EXPECT_FALSE(d.ok->isHidden());
    EXPECT_FALSE(d.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The window system hands the window clicks and keys again.
    EXPECT_FALSE(d.windowFlags() & Qt::WindowTransparentForInput);
    d.show();
    ASSERT_NE(d.windowHandle(), nullptr);
    EXPECT_FALSE(d.windowHandle()->flags() & Qt::WindowTransparentForInput);
    d.close();
}

TEST(VersionDlgCTest, ProgressFromAWorkerPausesThereAndReachesTheControlsOnTheGuiThread)
{
    QtGuiThread gui;
    VersionDlgC d;
    VersionDlgC::SetStepPauseMs(200);
    std::atomic<bool> done{false};
    std::chrono::steady_clock::duration spent{};
    std::thread worker([&] {
        const auto t0 = std::chrono::steady_clock::now();
        d.SetProgressText("Loading Objects", 3, 10);
        spent = std::chrono::steady_clock::now() - t0;
        done = true;
    });
    // The worker needs nothing of the GUI thread: no GUI lock, only posts.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_GE(spent, std::chrono::milliseconds(190)) << "the pause is spent by the caller";
    EXPECT_TRUE(d.info->text().isEmpty()) << "nothing changed outside the GUI thread yet";
    QApplication::processEvents();
    EXPECT_EQ(d.info->text(), "Loading Objects");
    EXPECT_EQ(d.progress->value(), 3);
    EXPECT_EQ(d.meter->GetData(), 3);
    VersionDlgC::SetStepPauseMs(200);
}

TEST(VersionDlgCTest, ClosingEndsAPauseUnderWayAndLaterStepsDoNotPause)
{
    QtGuiThread gui;
    VersionDlgC d;
    // Pauses nobody could wait out: only their end lets the worker go on.
    VersionDlgC::SetStepPauseMs(3600 * 1000);
    std::atomic<int> steps{0};
    std::thread worker([&] {
        d.SetProgressText("Loading Objects", 3, 10);
        ++steps;
        d.SetProgressText("Importing style", 4, 10);
        ++steps;
    });
    d.EndPauses();
    worker.join();
    EXPECT_EQ(steps.load(), 2);
    // The steps still reach the window while it lives.
    QApplication::processEvents();
    EXPECT_EQ(d.info->text(), "Importing style");
    EXPECT_EQ(d.progress->value(), 4);
    VersionDlgC::SetStepPauseMs(200);
}

TEST(VersionDlgCTest, AboutShowsVersionReadablyAndManufacturerAndEndsWithOkOrTheCloseBox)
{
    VersionDlgC d;
    d.Fill(QImage());
    d.SetProgressText("step", 2, 10);
    QTimer::singleShot(0, &d, [&d] {
        EXPECT_TRUE(d.progress->isHidden());
        EXPECT_TRUE(d.meter->isHidden());
        EXPECT_TRUE(d.info->isHidden());
        EXPECT_FALSE(d.manufac->isHidden());
        EXPECT_GE(ContrastRatio(TextColour(d.version), d.version->palette().color(QPalette::Window)),
                  kReadableContrast);
        QTest::mouseClick(d.ok, Qt::LeftButton);
    });
    EXPECT_EQ(d.ShowAbout(), 1);
    QTimer::singleShot(0, &d, [&d] { d.close(); });
    EXPECT_EQ(d.ShowAbout(), 2);
}
