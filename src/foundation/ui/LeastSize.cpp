#include "foundation/ui/LeastSize.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>

void KeepLeastSize(QWidget& window, QSize least)
{
    QSize needed = window.minimumSizeHint();
    if (QLayout* layout = window.layout()) {
        layout->activate();
        needed = needed.expandedTo(layout->totalMinimumSize());
    }
    // An explicit minimum takes the layout's own place, so it must hold the
    // layout's needs as well.
    const QSize size = least.expandedTo(needed);
    window.setMinimumSize(size);
    window.resize(window.size().expandedTo(size));
}

int TitleBarWidth(const QWidget& window)
{
    // The common desktops draw the title in a bold face of the application's
    // font, with an icon and three buttons beside it.
    constexpr int chrome = 110;
    QFont f = QApplication::font("QMdiSubWindowTitleBar");
    f.setBold(true);
    const QString title = window.windowTitle().isEmpty() ? QApplication::applicationName() : window.windowTitle();
    return QFontMetrics(f).horizontalAdvance(title) + chrome;
}

void KeepRoomForTitle(QMessageBox& box)
{
    const int need = TitleBarWidth(box);
    // QMessageBox sizes itself when shown and ignores a minimum width; a
    // spacer across its grid is what its own layout honours.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}
