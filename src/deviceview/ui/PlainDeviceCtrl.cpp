#include "deviceview/ui/PlainDeviceCtrl.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxMillimetres = 65000;

int Millimetres(float metres)
{
    const double mm = std::floor(static_cast<double>(metres) * 1000.0 + 0.5);
    if (!std::isfinite(mm))
        return 0;
    return static_cast<int>(std::clamp(mm, 0.0, static_cast<double>(MaxMillimetres)));
}

} // namespace

int PackViewPosition(float leftMetres, float topMetres)
{
    const auto x = static_cast<std::uint32_t>(Millimetres(leftMetres));
    const auto y = static_cast<std::uint32_t>(Millimetres(topMetres));
    return static_cast<int>(x | (y << 16));
}

QPointF UnpackViewPosition(int packed)
{
    const auto word = static_cast<std::uint32_t>(packed);
    return QPointF((word & 0xFFFFu) * 0.001, (word >> 16) * 0.001);
}

PlainDeviceCtrl::PlainDeviceCtrl(int id, QWidget* parent) : DCtrl(id, parent)
{
    movable = true;
    selectable = true;
    resizable = false;
    depth = 0.5f;
    RegisterCommonProperties();
}

void PlainDeviceCtrl::SetName(const QString& text)
{
    name = text;
    UpdateTip();
    update();
}

std::vector<int> PlainDeviceCtrl::GetGuiParams()
{
    return {PackViewPosition(logicalRect.left, logicalRect.top), locked ? 1 : 0, 0, 0};
}

void PlainDeviceCtrl::SetGUIParameter(const std::vector<int>& params)
{
    if (params.size() != 4)
        return;
    SetPos(UnpackViewPosition(params[0]));
    SetLocked((params[1] & 1) != 0);
}

void PlainDeviceCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(70, 70, 80));
    p.setPen(QColor(200, 200, 200));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
}
