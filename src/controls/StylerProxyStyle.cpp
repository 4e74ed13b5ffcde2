#include "controls/StylerProxyStyle.h"

#include "controls/StylerCtrlsImg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOption>

namespace {

QImage Image(const QString& name)
{
    return StylerCtrlsImg::Get(name.toStdString());
}

void DrawCentred(QPainter* painter, const QRect& target, const QImage& img, bool enabled)
{
    if (img.isNull() || target.isEmpty())
        return;
    painter->save();
    if (!enabled)
        painter->setOpacity(0.4);
    const QPoint at(target.x() + (target.width() - img.width()) / 2, target.y() + (target.height() - img.height()) / 2);
    painter->drawImage(at, img);
    painter->restore();
}

// The focus mark of a button: a line in the colour of the button's own text,
// which the skin makes readable on the button's face. The wrapped styles
// draw theirs only after a Tab (and the button pictures cover it), so a
// button that has the keyboard would show nothing.
void DrawButtonFocus(QPainter* painter, const QRect& rect, const QPalette& palette, const QAbstractButton& button)
{
    // Check boxes and option buttons frame their label, close around the
    // text: a thin line there, a firm one inside a push or tool button.
    const bool label = qobject_cast<const QCheckBox*>(&button) || qobject_cast<const QRadioButton*>(&button);
    const int width = label ? 1 : 2;
    const QColor colour = palette.color(QPalette::Active, button.foregroundRole());
    const QRect& r = rect;
    if (r.width() <= 2 * width || r.height() <= 2 * width)
        return;
    painter->fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
    painter->fillRect(QRect(r.left(), r.bottom() + 1 - width, r.width(), width), colour);
    painter->fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
    painter->fillRect(QRect(r.right() + 1 - width, r.top(), width, r.height()), colour);
}

} // namespace

StylerProxyStyle::StylerProxyStyle(QStyle* base) : QProxyStyle(base) {}

QString StylerProxyStyle::LookName(const char* stem, bool enabled, bool pushed, bool hot)
{
    QString name = QString::fromLatin1(stem);
    if (!enabled)
        name += 'd';
    else if (pushed)
        name += 'p';
    else if (hot)
        name += 'h';
    return name;
}

void StylerProxyStyle::DrawNinePatch(QPainter* painter, const QRect& target, const QImage& img, int margin)
{
    if (img.isNull() || target.isEmpty())
        return;
    const int w = img.width(), h = img.height();
    const int m = std::min({margin, w / 2, h / 2, target.width() / 2, target.height() / 2});
    const int xs[] = {0, m, w - m, w};
    const int ys[] = {0, m, h - m, h};
    const int txs[] = {target.left(), target.left() + m, target.right() + 1 - m, target.right() + 1};
    const int tys[] = {target.top(), target.top() + m, target.bottom() + 1 - m, target.bottom() + 1};
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const QRect src(xs[c], ys[r], xs[c + 1] - xs[c], ys[r + 1] - ys[r]);
            const QRect dst(txs[c], tys[r], txs[c + 1] - txs[c], tys[r + 1] - tys[r]);
            if (!src.isEmpty() && !dst.isEmpty())
                painter->drawImage(dst, img, src);
        }
    painter->restore();
}

void StylerProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    if (element == PE_FrameFocusRect && option)
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            DrawButtonFocus(painter, option->rect, option->palette, *button);
            return;
        }
    if (imagesOn_ && option) {
        const bool enabled = option->state & State_Enabled;
        const bool pushed = option->state & State_Sunken;
        const bool hot = option->state & State_MouseOver;
        QImage img;
        switch (element) {
        case PE_PanelButtonCommand:
            img = Image(LookName("B", enabled, pushed || (option->state & State_On), hot));
            if (!img.isNull()) {
                DrawNinePatch(painter, option->rect, img, 4);
                return;
            }
            break;
        case PE_IndicatorCheckBox: {
            const char* stem = (option->state & State_NoChange) ? "O2" : (option->state & State_On) ? "O1" : "O0";
            img = Image(LookName(stem, enabled, pushed, hot));
            if (!img.isNull()) {
                painter->drawImage(option->rect, img);
                return;
            }
            break;
        }
        case PE_IndicatorRadioButton:
            img = Image(LookName((option->state & State_On) ? "S1" : "S0", enabled, pushed, hot));
            if (!img.isNull()) {
                painter->drawImage(option->rect, img);
                return;
            }
            break;
        default:
            break;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void StylerProxyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Not every wrapped style asks for the focus frame of a push button (some
    // draw their own, only after a Tab): the mark is drawn here whatever the
    // style did.
    if (element != CE_PushButton || !option || !(option->state & State_HasFocus))
        return;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        DrawButtonFocus(painter, proxy()->subElementRect(SE_PushButtonFocusRect, option, widget), option->palette,
                        *button);
}

void StylerProxyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                          const QWidget* widget) const
{
    if (!imagesOn_ || !option) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const bool enabled = option->state & State_Enabled;
    auto lookOf = [option, enabled](SubControl sc, const char* stem) {
        const bool active = option->activeSubControls & sc;
        return LookName(stem, enabled, active && (option->state & State_Sunken),
                        active && (option->state & State_MouseOver));
    };

    if (control == CC_ScrollBar) {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        const bool vertical = bar && bar->orientation == Qt::Vertical;
        const QImage thumb = Image(lookOf(SC_ScrollBarSlider, vertical ? "SBVT" : "SBHT"));
        if (!bar || thumb.isNull()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        painter->fillRect(option->rect, option->palette.window());
        auto rect = [&](SubControl sc) { return proxy()->subControlRect(control, bar, sc, widget); };
        DrawNinePatch(painter, rect(SC_ScrollBarSubPage),
                      Image(lookOf(SC_ScrollBarSubPage, vertical ? "SBVU" : "SBHU")), 0);
        DrawNinePatch(painter, rect(SC_ScrollBarAddPage),
                      Image(lookOf(SC_ScrollBarAddPage, vertical ? "SBVL" : "SBHL")), 0);
        if (bar->maximum > bar->minimum)
            DrawNinePatch(painter, rect(SC_ScrollBarSlider), thumb, 5);
        const struct {
            SubControl sc;
            const char* arrow;
        } buttons[] = {{SC_ScrollBarSubLine, vertical ? "UA" : "LA"}, {SC_ScrollBarAddLine, vertical ? "DA" : "RA"}};
        for (const auto& b : buttons) {
            const QRect r = rect(b.sc);
            DrawNinePatch(painter, r, Image(lookOf(b.sc, "SB")), 3);
            DrawCentred(painter, r, Image(b.arrow), enabled);
        }
        return;
    }

    if (control == CC_SpinBox) {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        const QImage up = Image("SpU"), down = Image("SpD");
        if (!spin || up.isNull() || down.isNull() || spin->buttonSymbols == QAbstractSpinBox::NoButtons) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSpinBox frame = *spin;
        frame.subControls &= ~(SC_SpinBoxUp | SC_SpinBoxDown);
        QProxyStyle::drawComplexControl(control, &frame, painter, widget);
        const struct {
            SubControl sc;
            const QImage& arrow;
            QAbstractSpinBox::StepEnabledFlag step;
        } buttons[] = {{SC_SpinBoxUp, up, QAbstractSpinBox::StepUpEnabled},
                       {SC_SpinBoxDown, down, QAbstractSpinBox::StepDownEnabled}};
        for (const auto& b : buttons) {
            if (!(spin->subControls & b.sc))
                continue;
            const QRect r = proxy()->subControlRect(control, spin, b.sc, widget);
            const bool stepOn = enabled && (spin->stepEnabled & b.step);
            const bool active = spin->activeSubControls & b.sc;
            DrawNinePatch(painter, r,
                          Image(LookName("SB", stepOn, active && (spin->state & State_Sunken),
                                         active && (spin->state & State_MouseOver))),
                          3);
            DrawCentred(painter, r, b.arrow, stepOn);
        }
        return;
    }

    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
