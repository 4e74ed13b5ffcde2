#pragma once
// The editor's scroll area: the program's scroller with one pane widget held
// by a weak pointer and a callback that hears the area's size at every
// layout (the editor's smallest zoom follows it). GUI thread only.

#include "controls/AutoScrollerZYR.h"

#include <QPointer>

#include <functional>

class AutoScrollerZy : public AutoScrollerZYR {
    Q_OBJECT
public:
    explicit AutoScrollerZy(QWidget* parent = nullptr);

    // Takes the previous pane widget out of the area (unparented, not
    // deleted) and places this one at the origin, the bars sized to it.
    void SetPane(QWidget* w);
    QWidget* GetPane() const { return paneCtrl; }
    // The pane widget's size as the bars' total (after it changed size).
    void SyncPaneSize();

    std::function<void(QSize)> WhenSize;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QPointer<QWidget> paneCtrl;
};
