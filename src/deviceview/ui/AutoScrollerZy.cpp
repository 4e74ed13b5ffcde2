#include "deviceview/ui/AutoScrollerZy.h"

#include <QResizeEvent>

AutoScrollerZy::AutoScrollerZy(QWidget* parent) : AutoScrollerZYR(parent) {}

void AutoScrollerZy::SetPane(QWidget* w)
{
    if (paneCtrl == w)
        return;
    if (paneCtrl) {
        paneCtrl->hide();
        paneCtrl->setParent(nullptr);
    }
    paneCtrl = w;
    if (w) {
        w->setParent(&pane);
        w->move(0, 0);
        w->show();
    }
    SyncPaneSize();
}

void AutoScrollerZy::SyncPaneSize()
{
    SetPaneSize(paneCtrl ? paneCtrl->size() : QSize(0, 0));
}

void AutoScrollerZy::resizeEvent(QResizeEvent* e)
{
    AutoScrollerZYR::resizeEvent(e);
    if (WhenSize)
        WhenSize(viewport()->size());
}
