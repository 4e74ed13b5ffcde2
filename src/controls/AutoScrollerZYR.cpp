#include "controls/AutoScrollerZYR.h"

#include <QScrollBar>

#include <algorithm>
#include <charconv>
#include <vector>

AutoScrollerZYR::AutoScrollerZYR(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The pane takes the scroller's size as it is now: none, since a widget
    // is sized only once it is laid out (Qt's provisional default size would
    // otherwise stick, as a pane of 31 x 31 or more keeps its size).
    pane.setParent(viewport());
    pane.setGeometry(0, 0, 0, 0);
    total = QSize(0, 0);
    SetBars();
}

void AutoScrollerZYR::SetBars()
{
    const QSize view = page.isValid() ? page : viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, total.width() - view.width()));
    h->setPageStep(std::max(view.width(), 1));
    h->setSingleStep(16);
    v->setRange(0, std::max(0, total.height() - view.height()));
    v->setPageStep(std::max(view.height(), 1));
    v->setSingleStep(16);
}

void AutoScrollerZYR::SetPaneSize(QSize size)
{
    size = size.expandedTo(QSize(0, 0));
    pane.setGeometry(QRect(QPoint(0, 0), size));
    total = size;
    {
        QSignalBlocker bh(horizontalScrollBar()), bv(verticalScrollBar());
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    SetBars();
}

void AutoScrollerZYR::EnableScroll(bool on)
{
    scrollOn = on;
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    horizontalScrollBar()->setEnabled(on);
    verticalScrollBar()->setEnabled(on);
    Layout();
}

bool AutoScrollerZYR::ApplyPaneSize(std::string_view value)
{
    std::vector<std::string_view> parts;
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string_view part = value.substr(0, comma);
        if (!part.empty())
            parts.push_back(part);
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    if (parts.size() < 2)
        return false;
    int wh[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        // Leading digits as a decimal number, like atoi; widget sizes are
        // capped at what Qt accepts.
        std::string_view s = parts[static_cast<size_t>(k)];
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        long long v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec == std::errc::result_out_of_range)
            v = s.starts_with('-') ? 0 : QWIDGETSIZE_MAX;
        wh[k] = static_cast<int>(std::clamp<long long>(v, 0, 32767));
    }
    EnableScroll(true);
    SetPaneSize(QSize(wh[0], wh[1]));
    return true;
}

void AutoScrollerZYR::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    Layout();
}

void AutoScrollerZYR::Layout()
{
    const QSize view = viewport()->size();
    if (!scrollOn) {
        pane.setGeometry(QRect(QPoint(0, 0), view));
        return;
    }
    if (view == page)
        return;
    page = view;
    if (pane.width() >= 31 && pane.height() >= 31)
        SetPaneSize(pane.size());
    else
        SetBars();
}

void AutoScrollerZYR::scrollContentsBy(int, int)
{
    OnScroll();
}

void AutoScrollerZYR::OnScroll()
{
    if (!scrollOn)
        return;
    pane.move(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}
