#include "app/MeterBridge.h"

#include "app/Orvilla3.h"
#include "controls/ColumnList.h"
#include "foundation/Log.h"

#include <QVBoxLayout>

MeterBridgeWindow::MeterBridgeWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("MeterBridge");
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

int MeterBridgeWindow::Run(QWidget& list, QWidget& main)
{
    // Not sizeable by the user; only maximising changes the size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    setWindowTitle("Monitoring...");
    setWindowState(Qt::WindowNoState);
    resize(Width, Height);
    laidOut = size();
    if (list.parentWidget() != this) {
        list.setParent(this);
        layout->addWidget(&list);
    }
    list.show();

    main.setWindowState((main.windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
    setWindowState(Qt::WindowMaximized);
    running = true;
    const int code = exec();
    running = false;
    main.setWindowState((main.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    main.show();
    return code;
}

void Orvilla3::MeterBridge()
{
    if (!monitorList) {
        LogAt(LOG_WARNING, "Orvilla3::MeterBridge: no monitor list yet");
        return;
    }
    if (!meterBridge)
        meterBridge = std::make_shared<MeterBridgeWindow>();
    if (meterBridge->IsRunning())
        return;
    meterBridge->Run(*monitorList, *this);
}

bool Orvilla3::IsMeterBridgeOpen() const
{
    return meterBridge && meterBridge->IsRunning();
}
