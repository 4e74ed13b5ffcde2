#include "app/MeterBridge.h"

#include "app/Orvilla3.h"
#include "controls/ColumnList.h"
#include "foundation/Log.h"

#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

MeterBridgeWindow::MeterBridgeWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("MeterBridge");
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QSize MeterBridgeWindow::FittingSize(QWidget& list) const
{
    QSize need(Width, Height);
    const QScreen* s = screen();
    if (auto* cells = qobject_cast<CtrlColumnList::ColumnList*>(&list);
        cells && cells->GetCount() > 0 && cells->GetItemWidth() > 0 && cells->GetItemHeight() > 0) {
        // The list lays its cells out in as many columns as its width holds,
        // and it has not been given that width yet: the columns follow from
        // the widest window the screen allows, not from the list's last width
        // (which put every cell in a row of its own below the others).
        const int frame = 2 * cells->frameWidth();
        const int widest = std::max(Width, s ? s->availableGeometry().width() : Width) - frame;
        const int across = std::clamp(widest / cells->GetItemWidth(), 1, cells->GetCount());
        const int down = (cells->GetCount() + across - 1) / across;
        need = need.expandedTo(QSize(across * cells->GetItemWidth() + frame, down * cells->GetItemHeight() + frame));
    }
    if (s)
        need = need.boundedTo(s->availableGeometry().size());
    return need;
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
    // The window opens as large as its cells need (the layout's size the
    // least), within the screen: maximised, a few devices' meters sat in a
    // corner of an empty screen.
    resize(FittingSize(list));

    main.setWindowState((main.windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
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
