#include "deviceview/ui/PlainDeviceCtrl.h"

#include "deviceview/DeviceObjectGeometry.h"

#include <QPainter>

QPointF ViewPositionOf(int packed)
{
    const DeviceObjectGeometry::Millimetres mm = DeviceObjectGeometry::UnpackPosition(packed);
    return QPointF(mm.x * 0.001, mm.y * 0.001);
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
    return DeviceObjectGeometry::MakeParams(logicalRect.left, logicalRect.top, locked, false);
}

void PlainDeviceCtrl::SetGUIParameter(const std::vector<int>& params)
{
    if (params.size() != DeviceObjectGeometry::ParamCount)
        return;
    SetPos(ViewPositionOf(params[0]));
    SetLocked((params[1] & DeviceObjectGeometry::FLAG_LOCKED) != 0);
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
