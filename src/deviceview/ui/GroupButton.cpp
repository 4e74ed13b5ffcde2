#include "deviceview/ui/GroupButton.h"

#include "deviceview/ui/MyImg2.h"

#include <QPainter>

#include <array>

const GroupButtonStyle& GroupButton::StyleOf(int i)
{
    static const std::array<GroupButtonStyle, StyleCount> styles = [] {
        std::array<GroupButtonStyle, StyleCount> s;
        const char* const pushed[StyleCount] = {"GB_yellow", "GB_green",  "GB_red",    "GB_blue",
                                                "GB_yellow", "GB_yellow", "GB_yellow", "GB_yellow"};
        for (int k = 0; k < StyleCount; ++k) {
            s[static_cast<std::size_t>(k)].normal = MyImg2::Get("GB");
            s[static_cast<std::size_t>(k)].hot = MyImg2::Get("GBh");
            s[static_cast<std::size_t>(k)].pushed = MyImg2::Get(pushed[k]);
            s[static_cast<std::size_t>(k)].disabled = MyImg2::Get("GBd");
        }
        return s;
    }();
    const int k = i < 0 ? 0 : i % StyleCount;
    return styles[static_cast<std::size_t>(k)];
}

GroupButton::GroupButton(int i, QWidget* parent) : QAbstractButton(parent), index(i)
{
    setCheckable(true);
    setText(QString::number(i + 1));
    setObjectName(QString("GroupButton%1").arg(i + 1));
    setFocusPolicy(Qt::NoFocus);
}

const QImage& GroupButton::CurrentLook() const
{
    const GroupButtonStyle& s = StyleOf(index);
    if (!isEnabled())
        return s.disabled;
    if (isChecked() || isDown())
        return s.pushed;
    return hot ? s.hot : s.normal;
}

void GroupButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all = rect();
    p.drawImage(all, CurrentLook());
    QFont f = font();
    f.setPixelSize(std::max(1, all.height() / 2));
    p.setFont(f);
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                         : palette().color(QPalette::Disabled, QPalette::ButtonText));
    p.drawText(all, Qt::AlignCenter, text());
}

void GroupButton::enterEvent(QEnterEvent* e)
{
    hot = true;
    update();
    QAbstractButton::enterEvent(e);
}

void GroupButton::leaveEvent(QEvent* e)
{
    hot = false;
    update();
    QAbstractButton::leaveEvent(e);
}
