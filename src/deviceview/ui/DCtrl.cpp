#include "deviceview/ui/DCtrl.h"

#include "deviceview/ui/DParentCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegion>

#include <pugixml.hpp>

std::uint32_t KeyFlagsOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    std::uint32_t k = 0;
    if (mods & Qt::ShiftModifier)
        k |= DRectMath::K_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= DRectMath::K_CTRL;
    if (mods & Qt::AltModifier)
        k |= DRectMath::K_ALT;
    if (buttons & Qt::LeftButton)
        k |= DRectMath::K_MOUSELEFT;
    if (buttons & Qt::RightButton)
        k |= DRectMath::K_MOUSERIGHT;
    return k;
}

namespace {

QRect ToQRect(const DRectI& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

DCtrl::DCtrl(int id, QWidget* parent) : QWidget(parent), devId(id), frameStyle(DRectCtrl::StyleDefault())
{
    frameStyle.fill = QColor(); // no fill
    frameStyle.linewidth = 5;
    frame = new DRectCtrl();
    frame->style = &frameStyle;
    frame->hide();
    frame->WhenAction = [this] { OnFrameChange(); };
    frame->WhenPressOutside = [this](QPoint p, std::uint32_t keys) {
        if (WhenObjectEvent)
            WhenObjectEvent(*this, EV_FRAME_CLICK, keys, p);
    };
    frame->WhenRightPress = [this](QPoint p) {
        // The frame lies over the canvas: its point is the canvas's, and a
        // click beside the object is meant for what lies there.
        if (DParentCtrl* canvas = Canvas())
            canvas->RightPressThroughFrame(p, *frame, this);
        else
            RightDown(p, DRectMath::K_MOUSERIGHT);
    };
    setFocusPolicy(Qt::ClickFocus);
}

DCtrl::~DCtrl()
{
    // The frame may sit on the canvas, which would otherwise delete it with
    // its other children; it dies with its object.
    delete frame.data();
}

DRectI DCtrl::PixelRect() const
{
    const QRect g = geometry();
    return DRectI{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

DParentCtrl* DCtrl::Canvas() const
{
    return qobject_cast<DParentCtrl*>(parentWidget());
}

void DCtrl::SetPixelRect(const DRectI& r)
{
    setGeometry(ToQRect(r));
}

void DCtrl::SetScale(float s)
{
    SetPixelRect(ToPixels(logicalRect, s));
    for (std::size_t i = 0; i < childCtrls.size() && i < childRects.size(); ++i)
        if (QWidget* child = childCtrls[i])
            child->setGeometry(ToQRect(ToPixels(childRects[i], s)));
}

void DCtrl::UpdateRect()
{
    SetPixelRect(ToPixels(logicalRect, GetViewScale()));
}

void DCtrl::UpdateActionRefresh()
{
    Updated();
    update();
}

void DCtrl::SetPos(QPointF p)
{
    const float w = logicalRect.Width();
    const float h = logicalRect.Height();
    logicalRect.left = static_cast<float>(p.x());
    logicalRect.top = static_cast<float>(p.y());
    logicalRect.right = logicalRect.left + w;
    logicalRect.bottom = logicalRect.top + h;
    UpdateRect();
    UpdateActionRefresh();
    ShowFrame();
}

void DCtrl::SetSize(QSizeF sz)
{
    logicalRect.right = logicalRect.left + static_cast<float>(sz.width());
    logicalRect.bottom = logicalRect.top + static_cast<float>(sz.height());
    UpdateRect();
}

void DCtrl::MoveX(float dx, float width)
{
    if (width > 0)
        logicalRect.right = logicalRect.left + width;
    logicalRect.left += dx;
    logicalRect.right += dx;
    UpdateRect();
}

void DCtrl::MoveY(float dy, float height)
{
    if (height > 0)
        logicalRect.bottom = logicalRect.top + height;
    logicalRect.top += dy;
    logicalRect.bottom += dy;
    UpdateRect();
}

void DCtrl::MoveBy(QPoint d)
{
    if (!movable || locked)
        return;
    if (WhenObjectEvent)
        WhenObjectEvent(*this, EV_MOVE, 0, d);
    move(pos() + d);
    const float inv = 1.0f / GetViewScale();
    // A zero component adds exactly nothing, so an object moved only sideways
    // keeps its top to the bit.
    const float dx = d.x() ? d.x() * inv : 0.0f;
    const float dy = d.y() ? d.y() * inv : 0.0f;
    logicalRect.left += dx;
    logicalRect.right += dx;
    logicalRect.top += dy;
    logicalRect.bottom += dy;
    // The object's own frame stays on it, whichever way the move came.
    ShowFrame();
    UpdateActionRefresh();
}

void DCtrl::MoveSelectionBy(QPoint d)
{
    if (!movable || locked)
        return;
    if (WhenObjectEvent)
        WhenObjectEvent(*this, EV_MOVE_SELECTION, 0, d);
    if (DParentCtrl* canvas = Canvas())
        canvas->MoveSelection(d);
}

bool DCtrl::Select(std::uint32_t keyflags)
{
    if (DParentCtrl* canvas = Canvas())
        return canvas->Select(this, keyflags);
    selected = true;
    update();
    frame->hide();
    frame->setParent(nullptr);
    ShowFrame();
    return true;
}

void DCtrl::SetSelected(bool on)
{
    selected = on;
    update();
    frame->hide();
    frame->setParent(nullptr);
    ShowFrame();
}

void DCtrl::ShowFrame()
{
    QWidget* parent = parentWidget();
    if (!selected || !parent)
        return;
    frame->resizable = resizable;
    if (frame->parentWidget() != parent)
        frame->setParent(parent);
    frame->setGeometry(parent->rect());
    const DRectI r = PixelRect();
    frame->SetRect(DRectI{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1});
    QRegion through;
    for (const QPointer<QWidget>& c : clickThrough)
        if (c && c->isVisibleTo(this))
            through += QRect(c->mapTo(parent, QPoint(0, 0)), c->size()) & geometry();
    if (through.isEmpty())
        frame->clearMask();
    else
        frame->setMask(QRegion(0, 0, frame->width(), frame->height()) - through);
    frame->raise();
    if (!follower)
        frame->show();
}

void DCtrl::OnFrameChange()
{
    const std::optional<DRectI> got = frame->GetRect();
    if (!got)
        return;
    const DRectI r{got->left + 1, got->top + 1, got->right - 1, got->bottom - 1};
    const DRectI c = PixelRect();
    if (r == c) {
        UpdateActionRefresh();
        return;
    }
    if (r.Width() == c.Width() && r.Height() == c.Height()) {
        // An unchanged size is a move, of the whole selection. A locked or
        // fixed object stays, and so must its frame, or it marks a place
        // where the object is not.
        MoveSelectionBy(QPoint(r.left - c.left, r.top - c.top));
        if (!movable || locked)
            ShowFrame();
    } else {
        // A changed size, from any edge or around the centre: the frame is the
        // new rectangle, wherever its left and top went.
        if (r.Width() > 0 && r.Height() > 0) {
            SetPixelRect(r);
            if (resizable && !locked) {
                logicalRect = ToMetres(r, GetViewScale());
                if (WhenObjectEvent)
                    WhenObjectEvent(*this, EV_RESIZED, 0, QPoint(0, 0));
            }
        }
    }
    UpdateActionRefresh();
}

void DCtrl::SetFollower(bool on)
{
    follower = on;
    if (on) {
        frame->setEnabled(false);
        frame->hide();
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    } else {
        frame->setEnabled(true);
    }
}

void DCtrl::AddScaledChild(QWidget& child, const LogicalRect& r)
{
    child.setParent(this);
    child.show();
    childRects.push_back(r);
    childCtrls.push_back(&child);
    SetScale(GetViewScale());
}

void DCtrl::CopyFrom(const DCtrl& src)
{
    movable = src.movable;
    selectable = src.selectable;
    resizable = src.resizable;
    locked = src.locked;
    WhenObjectEvent = src.WhenObjectEvent;
    WhenRightClick = src.WhenRightClick;
    frameStyle = src.frameStyle;
    logicalRect = src.logicalRect;
    depth = src.depth;
}

void DCtrl::UpdateTip()
{
    setToolTip(QString("Type=%1\nName=%2\nDevId=%3")
                   .arg(QString::fromStdString(GetTypeKeyword()), GetCtrlName(), QString::number(devId)));
}

void DCtrl::SendGroupValue(const DUID& uid, const ChangeGroupValueHelper& value, int arg)
{
    if (WhenGroupValue)
        WhenGroupValue(uid, value, arg);
}

void DCtrl::SetCanvasMode(int mode)
{
    if (DParentCtrl* canvas = Canvas())
        canvas->SetMode(mode, this);
}

int DCtrl::GetCanvasMode() const
{
    const DParentCtrl* canvas = Canvas();
    return canvas ? canvas->GetMode() : 0;
}

bool DCtrl::IsCanvasModeObject() const
{
    const DParentCtrl* canvas = Canvas();
    return canvas && canvas->GetModeObject() == this;
}

std::string DCtrl::GetParentTypeName() const
{
    if (const auto* owner = qobject_cast<const DCtrl*>(parentWidget()))
        return owner->GetTypeKeyword();
    if (const DParentCtrl* canvas = Canvas())
        return canvas->GetTypeKeyword();
    return {};
}

std::string DCtrl::XmlBody() const
{
    return DCtrlXml::Body(GetTypeKeyword(), DCtrlCommon{devId, logicalRect, follower, locked});
}

std::string DCtrl::ToXml() const
{
    return DCtrlXml::Element(GetTypeKeyword(), XmlBody());
}

int DCtrl::LoadXml(const pugi::xml_node& element)
{
    DCtrlCommon c{devId, logicalRect, follower, locked};
    SheetLimits sheet;
    if (const DParentCtrl* canvas = Canvas())
        sheet = SheetLimits{canvas->sheetWidth, canvas->sheetHeight};
    const int n = DCtrlXml::Load(element, c, sheet, [this](const pugi::xml_node& child) { return LoadOwnTag(child); });
    devId = c.devId;
    logicalRect = c.rect;
    follower = c.follower;
    locked = c.locked;
    return n;
}

int DCtrl::LoadOwnTag(const pugi::xml_node& child)
{
    (void)child;
    return -1;
}

void DCtrl::RegisterCommonProperties()
{
    static constexpr int common[][2] = {{1, 5}, {2, 5}, {6, 7},   {3, 15},  {4, 15},
                                        {7, 7}, {8, 7}, {12, 15}, {13, 15}, {37, 14}};
    for (const auto& e : common)
        AddEntry(e[0], e[1]);
}

std::string DCtrl::TextFromBytes(const std::vector<char>& bytes, bool stopAtZero)
{
    std::string s(bytes.begin(), bytes.end());
    if (stopAtZero) {
        const std::size_t zero = s.find('\0');
        if (zero != std::string::npos)
            s.resize(zero);
    }
    return s;
}

void DCtrl::LeftDown(QPoint p, std::uint32_t keyflags)
{
    (void)p;
    if (!movable || !isEnabled() || follower)
        return;
    if (!selected) {
        if (Select(keyflags))
            update();
        reselectOnRelease = false;
    } else {
        reselectOnRelease = true;
    }
}

void DCtrl::LeftUp(QPoint p, std::uint32_t keyflags)
{
    (void)p;
    (void)keyflags;
    if (selected && reselectOnRelease) {
        reselectOnRelease = false;
        Select(0);
    }
    update();
}

void DCtrl::RightDown(QPoint p, std::uint32_t keyflags)
{
    (void)keyflags;
    if (WhenRightClick)
        WhenRightClick(p, this);
}

std::optional<QPoint> ArrowKeyStep(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return QPoint(-5, 0);
    case Qt::Key_Right:
        return QPoint(5, 0);
    case Qt::Key_Up:
        return QPoint(0, -5);
    case Qt::Key_Down:
        return QPoint(0, 5);
    default:
        return std::nullopt;
    }
}

bool DCtrl::Key(int key)
{
    if (!movable || !selected)
        return false;
    const std::optional<QPoint> d = ArrowKeyStep(key);
    if (!d)
        return true;
    MoveSelectionBy(*d);
    ShowFrame();
    UpdateActionRefresh();
    return true;
}

void DCtrl::mousePressEvent(QMouseEvent* e)
{
    const std::uint32_t keys = KeyFlagsOf(e->modifiers(), e->buttons());
    if (e->button() == Qt::LeftButton)
        LeftDown(e->position().toPoint(), keys);
    else if (e->button() == Qt::RightButton)
        RightDown(e->position().toPoint(), keys);
}

void DCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        LeftUp(e->position().toPoint(), KeyFlagsOf(e->modifiers(), e->buttons()));
}

void DCtrl::keyPressEvent(QKeyEvent* e)
{
    if (Key(e->key()))
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

void DCtrl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ShowFrame();
}

void DCtrl::paintEvent(QPaintEvent* e)
{
    (void)e; // the base draws nothing; object types paint themselves
}
