#pragma once
// A scrolling container: its content lives in an inner pane of fixed size
// that a pair of scroll bars moves under the visible area. The bars hide
// while the pane fits. The group scroller of the control surfaces builds on
// it; the owner adds its widgets to `pane`.
//
// The scroll bars' page is the visible size, their total the pane's size and
// their positions the pane's offset; wherever the pane is put back to the
// origin, the bars go back to 0 with it, so what is shown and what the bars
// say never disagree. GUI thread only.

#include <QAbstractScrollArea>
#include <QSize>
#include <QWidget>

#include <string_view>

class AutoScrollerZYR : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit AutoScrollerZYR(QWidget* parent = nullptr);

    // Places the pane at the origin with this size; the bars' total follows.
    void SetPaneSize(QSize size);
    // Shows and enables both scroll bars, or hides and disables them (then
    // the pane always fills the scroller).
    void EnableScroll(bool on);
    bool IsScrollEnabled() const { return scrollOn; }
    QSize GetTotal() const { return total; }
    QSize GetPage() const { return page; }

    // The group scroller's "PaneSize" value: two decimal integers w and h
    // separated by a comma, empty parts dropped. With at least two parts the
    // pane gets that size, scrolling is switched on and true is returned;
    // otherwise nothing changes. Sizes are bounded (0..32767).
    bool ApplyPaneSize(std::string_view value);

    QWidget pane;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize total;
    QSize page{-1, -1};
    bool scrollOn = true;

    void Layout();
    void OnScroll();
    void SetBars();
};
