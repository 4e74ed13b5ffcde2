// Qt widget tests need one QApplication for the whole run (offscreen platform).
// The whole run is under the network guard, and posted work runs on the Qt
// event loop.
#include "foundation/NetworkGuard.h"
#include "foundation/ui/QtGuiThread.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    NetworkGuard::ForceLoopbackOnly();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QtGuiThread gui;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
