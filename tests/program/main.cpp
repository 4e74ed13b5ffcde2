// The program's tests run the program itself: one QApplication for the run,
// on the offscreen platform unless a display is asked for (screenshots).
#include "CrashReport.h"
#include "foundation/NetworkGuard.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Nothing the program sends may leave loopback, whatever the copied
    // installation says.
    NetworkGuard::ForceLoopbackOnly();
    crashreport::Install();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Veltano");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
