#include "deviceview/ui/BoxCtrl.h"

#include "deviceview/ui/MetreDrawing.h"
#include "deviceview/ui/RackCtrl.h"

#include <QPainter>

BoxCtrl::BoxCtrl(CDispatchBase* dispatcher_, const QImage& picture_, QWidget* parent)
    : DeviceObjectCtrl(dispatcher_, picture_, parent)
{
}

DeviceObjectGeometry::ButtonLayout BoxCtrl::Layout() const
{
    return DeviceObjectGeometry::ButtonLayout::Box;
}

void BoxCtrl::PaintPlaceholder(QPainter& p)
{
    using namespace DeviceObjectGeometry;
    const int cx = width(), cy = height();
    p.fillRect(QRect(0, 0, cx, cy), QColor(192, 192, 192));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const PixelEllipse& e : {SmallDriver(cx, cy), LargeDriver(cx, cy)})
        p.drawEllipse(QRect(e.x, e.y, e.width, e.height));
    p.setBrush(Qt::NoBrush);
    DrawOutline(p, QRect(0, 0, cx, cy), QColor(128, 128, 128), 3);
}

void BoxCtrl::OnDeviceName(const std::string& text)
{
    const QString t = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    // Our own write coming back cut to 16 bytes: the whole name stays.
    if (IsSameName(t))
        return;
    SetNameEx(t, false);
}

void BoxCtrl::Paint3D()
{
    PaintBox3D(logicalRect, depth, PictureTexture());
}

DCtrl* BoxCtrl::Clone(NewBar_Group& entry) const
{
    auto* copy = new BoxCtrl(dispatcher, picture);
    CloneInto(*copy, entry);
    return copy;
}
