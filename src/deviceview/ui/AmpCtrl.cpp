#include "deviceview/ui/AmpCtrl.h"

#include "deviceview/ui/MetreDrawing.h"

#include "foundation/Log.h"
#include "system/NewBar_Group.h"

#include <QApplication>
#include <QDrag>
#include <QFont>
#include <QFontDatabase>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <pugixml.hpp>

#include <cstring>
#include <unistd.h>

namespace {

// Device id and process id, so a clip from another program is refused.
QByteArray ClipText(int devId)
{
    return QByteArray::number(devId) + ' ' + QByteArray::number(static_cast<qint64>(::getpid()));
}

} // namespace

AmpCtrl::AmpCtrl(CDispatchBase* dispatcher_, const QImage& picture_, int controller, QWidget* parent)
    : DeviceObjectCtrl(dispatcher_, picture_, parent), isController(controller)
{
}

DeviceObjectGeometry::ButtonLayout AmpCtrl::Layout() const
{
    return DeviceObjectGeometry::ButtonLayout::Amp;
}

void AmpCtrl::PaintPlaceholder(QPainter& p)
{
    const QRect all(0, 0, width(), height());
    p.fillRect(all, shade ? QColor(192, 192, 192) : QColor(128, 128, 128));
    DrawOutline(p, all, Qt::black, 3);
}

DCtrl* AmpCtrl::Clone(NewBar_Group& entry) const
{
    auto* copy = new AmpCtrl(dispatcher, picture, isController);
    CloneInto(*copy, entry);
    return copy;
}

int AmpCtrl::LoadOwnTag(const pugi::xml_node& child)
{
    if (std::strcmp(child.name(), "ShowName") != 0)
        return -1;
    const char* t = child.text().get();
    const bool empty = !t || !*t;
    SetShowName(empty || !std::strcmp(t, "TRUE") || !std::strcmp(t, "true"));
    return 0;
}

void AmpCtrl::SetGUIParameter(const std::vector<int>& params)
{
    if (params.empty()) {
        LogAt(LOG_WARNING, "AmpCtrl::SetGUIParameter: ERROR param is empty");
        return;
    }
    DeviceObjectCtrl::SetGUIParameter(params);
}

std::unique_ptr<QMimeData> AmpCtrl::DragData() const
{
    auto clip = std::make_unique<QMimeData>();
    clip->setData(DragFormat, ClipText(devId));
    return clip;
}

int AmpCtrl::DraggedDevice(const QMimeData& clip)
{
    if (!clip.hasFormat(DragFormat))
        return -1;
    const QList<QByteArray> parts = clip.data(DragFormat).split(' ');
    if (parts.size() != 2 || parts[1] != QByteArray::number(static_cast<qint64>(::getpid())))
        return -1;
    bool ok = false;
    const int id = parts[0].toInt(&ok);
    return ok ? id : -1;
}

QImage AmpCtrl::DragImage()
{
    QImage img(128, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 128, 64), Qt::AlignLeft | Qt::AlignTop, "MyAppData");
    return img;
}

void AmpCtrl::mousePressEvent(QMouseEvent* e)
{
    pressed = e->button() == Qt::LeftButton;
    pressAt = e->position().toPoint();
    DeviceObjectCtrl::mousePressEvent(e);
}

void AmpCtrl::mouseMoveEvent(QMouseEvent* e)
{
    const bool dragKeys = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!pressed || !(e->buttons() & Qt::LeftButton) || !dragKeys ||
        (e->position().toPoint() - pressAt).manhattanLength() < QApplication::startDragDistance()) {
        DeviceObjectCtrl::mouseMoveEvent(e);
        return;
    }
    pressed = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(DragData().release());
    drag->setPixmap(QPixmap::fromImage(DragImage()));
    if (drag->exec(Qt::CopyAction | Qt::MoveAction) == Qt::MoveAction)
        update();
}
