#pragma once
// A progress bar that can show a text of the owner's over the bar, drawn in
// one colour over the filled part and in another over the rest, and whose
// text and amounts worker threads may replace while the bar paints (they
// live in a ProgressState under its lock). Horizontal when at least as wide
// as high, else filling from the bottom. A total of 0 or less shows a chunk
// moving with the monotonic clock (each Set moves it on).
//
// Threads: the widget itself (Set, painting, the looks) belongs to the GUI
// thread; State() may be written from any thread, and a repaint afterwards is
// the GUI thread's to ask for.

#include "controls/engine/ProgressState.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class CProgressCtrl : public QWidget {
    Q_OBJECT
public:
    // The look: `classic` draws the sunken frame and flat fill even without
    // a text or colour of the owner's; `bound` keeps the busy chunk from
    // leaving the bar at its start; `nomargins` lets the style's bar fill the
    // whole control.
    struct Style {
        bool classic = false;
        bool bound = false;
        bool nomargins = false;
    };
    static const Style& StyleDefault();

    // Milliseconds of a monotonic clock; the default is the system's steady clock.
    using Clock = std::function<std::uint64_t()>;

    explicit CProgressCtrl(QWidget* parent = nullptr, Clock clock = {});
    ~CProgressCtrl() override;

    // Stores both amounts and recomputes the filled length (or the busy
    // chunk's place); repaints when that changed.
    void Set(int actual, int total);
    int GetActual() const { return state_.Actual(); }
    int GetTotal() const { return state_.Total(); }
    // The filled length in pixels, or the busy chunk's position.
    int GetPxp() const { return pxp; }
    // The bar's length in pixels: the larger side inside the frame.
    int Length() const;

    // The text over the bar and its colour (invalid: the default colours:
    // light over the filled part, the text colour elsewhere); repaints.
    void SetText(const QString& text, const QColor& colour = QColor());
    QString GetText() const { return QString::fromStdString(state_.Text()); }
    // The holder of text and amounts that other threads may write.
    ProgressState& State() { return state_; }

    // The text that is drawn: the owner's, else "n %" with `percent`, else empty.
    QString ShownText() const;

    bool percent = false;
    const Style* style = &StyleDefault();
    QColor color;     // the filled part; invalid: the palette's highlight
    QColor textcolor; // invalid: the default colours

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool Horizontal() const { return width() >= height(); }
    QRect Inner() const;
    // The part of the inner rectangle the fill (or busy chunk) covers.
    QRect FilledRect() const;

    ProgressState state_;
    Clock clock_;
    int pxp = 0;
};
