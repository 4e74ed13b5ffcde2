#include "controls/CProgressCtrl.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <qdrawutil.h>

#include <algorithm>
#include <chrono>

namespace {
// The classic look's sunken edge.
constexpr int kFrame = 2;

std::uint64_t SteadyMs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
} // namespace

const CProgressCtrl::Style& CProgressCtrl::StyleDefault()
{
    static const Style s;
    return s;
}

CProgressCtrl::CProgressCtrl(QWidget* parent, Clock clock) : QWidget(parent), clock_(std::move(clock))
{
    if (!clock_)
        clock_ = SteadyMs;
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

CProgressCtrl::~CProgressCtrl() = default;

QRect CProgressCtrl::Inner() const
{
    return rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
}

int CProgressCtrl::Length() const
{
    const QRect r = Inner();
    return std::max(r.width(), r.height());
}

void CProgressCtrl::Set(int actual, int total)
{
    state_.SetPos(actual, total);
    const int l = Length();
    const int p = total > 0 ? ProgressState::FillLength(actual, total, l) : ProgressState::BusyPosition(clock_(), l);
    if (p != pxp) {
        pxp = p;
        update();
    }
}

void CProgressCtrl::SetText(const QString& text, const QColor& colour)
{
    state_.SetText(text.toStdString());
    textcolor = colour;
    update();
}

QString CProgressCtrl::ShownText() const
{
    const ProgressState::Snapshot s = state_.Get();
    if (!s.text.empty())
        return QString::fromStdString(s.text);
    if (percent)
        return QString::fromStdString(ProgressState::PercentText(s.actual, s.total));
    return {};
}

QRect CProgressCtrl::FilledRect() const
{
    const QRect in = Inner();
    const bool horizontal = Horizontal();
    const int l = horizontal ? in.width() : in.height();
    int from = 0, to = 0;
    if (state_.Total() > 0) {
        to = std::min(pxp, l);
    } else {
        // The chunk is a quarter of the bar long and enters from the start.
        const int chunk = std::max(ProgressState::BusyLength(l) / 4, 1);
        to = std::min(pxp, l);
        from = std::max(pxp - chunk, 0);
        if (style->bound && pxp < chunk) {
            from = 0;
            to = std::min(chunk, l);
        }
    }
    if (to <= from)
        return {};
    if (horizontal)
        return QRect(in.left() + from, in.top(), to - from, in.height());
    return QRect(in.left(), in.bottom() + 1 - to, in.width(), to - from);
}

void CProgressCtrl::resizeEvent(QResizeEvent*)
{
    const ProgressState::Snapshot s = state_.Get();
    Set(s.actual, s.total);
}

void CProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QString text = ShownText();
    const QRect filled = FilledRect();
    const bool styled = !style->classic && !percent && !color.isValid() && text.isEmpty();
    if (styled) {
        // The platform's own bar, with the fill this control computed.
        QStyleOptionProgressBar o;
        o.initFrom(this);
        o.rect = style->nomargins ? rect() : rect().adjusted(1, 1, -1, -1);
        o.minimum = 0;
        o.maximum = std::max(Length(), 1);
        o.progress = state_.Total() > 0 ? pxp : 0;
        o.textVisible = false;
        if (!Horizontal())
            o.state &= ~QStyle::State_Horizontal;
        else
            o.state |= QStyle::State_Horizontal;
        QWidget::style()->drawControl(QStyle::CE_ProgressBarGroove, &o, &p, this);
        if (state_.Total() > 0)
            QWidget::style()->drawControl(QStyle::CE_ProgressBarContents, &o, &p, this);
        else if (!filled.isEmpty())
            p.fillRect(filled, palette().color(QPalette::Highlight));
        return;
    }
    qDrawWinPanel(&p, rect(), palette(), true);
    const QRect in = Inner();
    p.fillRect(in, palette().color(QPalette::Base));
    if (!filled.isEmpty())
        p.fillRect(filled, color.isValid() ? color : palette().color(QPalette::Highlight));
    if (text.isEmpty())
        return;
    p.setFont(font());
    const QFontMetrics fm(font());
    const QPoint at(in.left() + (in.width() - fm.horizontalAdvance(text)) / 2,
                    in.top() + (in.height() - fm.height()) / 2 + fm.ascent());
    // Over the fill the text must stand out from the bar colour, over the
    // rest from the paper: the same text twice, each clipped to its part.
    const QRegion inside(in);
    const QRegion over = QRegion(filled) & inside;
    p.setClipRegion(over);
    p.setPen(textcolor.isValid() ? textcolor : palette().color(QPalette::HighlightedText));
    p.drawText(at, text);
    p.setClipRegion(inside - over);
    p.setPen(textcolor.isValid() ? textcolor : palette().color(QPalette::Text));
    p.drawText(at, text);
}
