#include "devices/ui/QtGuiLocalLoop.h"

#include "devices/GuiLocalLoop.h"

#include <QEventLoop>
#include <QTimer>

void InstallQtGuiLocalLoop()
{
    SetGuiLocalLoop([](int ms) {
        // Sleeps until an event comes or the time is up, serving every event
        // meanwhile; a bare processEvents would spin when there is none.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    });
}
