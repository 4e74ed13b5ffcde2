#pragma once
// The base of every object of the device view (text labels, pictures, racks,
// device and group objects). An object's only stored geometry is its logical
// rectangle in metres; its pixel rectangle follows from the shared view scale,
// so a zoom rescales every object without losing precision. The base supplies
// selection with a selection frame, moving by mouse, frame and arrow keys,
// resizing through the frame, locking, followers (captions placed by their
// owner), the notifications an object sends to its canvas, the property
// interface and the common children of the object's XML element.
//
// GUI thread only. The canvas reaches objects through QPointer, so an object
// may be deleted while it is selected.

#include "deviceview/DCtrlXml.h"
#include "deviceview/ViewScale.h"
#include "deviceview/ui/PropertiesC.h"

#include "controls/DRectCtrl.h"
#include "devices/ChangeGroupValueHelper.h"
#include "devices/DUID.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class DParentCtrl;
struct NewBar_Group;

// The pixel step an arrow key moves a selection by (5 px), or none for
// another key: the objects and the canvas move the same way.
std::optional<QPoint> ArrowKeyStep(int key);

class DCtrl : public QWidget, public PropertiesC {
    Q_OBJECT
public:
    // Notification codes sent through WhenObjectEvent.
    enum Event : int {
        EV_MOVE_SELECTION = 1, // before the selection holding this object moves; point = offset
        EV_MOVE = 2,           // before this object moves; point = offset
        EV_RESIZED = 3,        // a frame resize changed the logical rectangle
        EV_FRAME_CLICK = 4,    // a click on the frame that hit no handle; point in canvas coordinates
    };

    explicit DCtrl(int devId, QWidget* parent = nullptr);
    ~DCtrl() override;

    std::vector<LogicalRect> childRects;       // parallel to childCtrls
    std::vector<QPointer<QWidget>> childCtrls; // not owned
    // Hosted controls the user works while the object is selected (a group's
    // mute and grouping buttons): the selection frame lets their clicks
    // through instead of taking them as a move of the object.
    std::vector<QPointer<QWidget>> clickThrough; // not owned
    int devId;
    bool selected = false;
    bool reselectOnRelease = false;
    bool locked = false;
    bool follower = false;
    std::function<void(DUID, ChangeGroupValueHelper, int)> WhenGroupValue;
    std::function<void(DCtrl& obj, int code, std::uint32_t keyflags, QPoint p)> WhenObjectEvent;
    std::function<void(QPoint p, DCtrl* obj)> WhenRightClick;
    bool movable = false;
    bool selectable = false;
    bool resizable = false;
    DRectCtrl::Style frameStyle;
    LogicalRect logicalRect;
    float depth = 0;

    // The selection frame; laid over the canvas while the object is selected.
    DRectCtrl& Frame() { return *frame; }

    virtual void AfterPaste() {}
    virtual void Paint3D() {}
    virtual void OnAdded() {}
    virtual int GetDevId() const { return devId; }
    virtual void SetDevId(int id) { devId = id; }
    // The object's own name for the tooltip and the editor's lists; empty here.
    // (The property window's name is PropertiesC::GetName.)
    virtual QString GetCtrlName() const { return {}; }
    // The object type's keyword, also its XML element's name.
    virtual std::string GetTypeKeyword() const = 0;
    virtual void SetScale(float s);
    virtual void SetLocked(bool on) { locked = on; }
    virtual bool IsLocked() const { return locked; }
    virtual void OnCanvasModeChanged(int mode) { (void)mode; }
    // A new object of the same type for a paste, owned by the caller; null:
    // the type is not copied.
    virtual DCtrl* Clone(NewBar_Group& entry) const
    {
        (void)entry;
        return nullptr;
    }
    void SetCanvasMode(int mode);
    int GetCanvasMode() const;
    virtual std::string ToXml() const;
    // Reads the common children of the object's element (and, through
    // LoadOwnTag, the type's own); the number of children used. Positions and
    // sizes are held to the canvas's sheet (the default sheet off a canvas).
    // The pixel rectangle follows at the next SetScale or UpdateRect.
    virtual int LoadXml(const pugi::xml_node& element);
    // A child the common reader does not know; -1: not used.
    virtual int LoadOwnTag(const pugi::xml_node& child);
    virtual std::vector<int> GetGuiParams() { return {}; }
    virtual void SetGUIParameter(const std::vector<int>& params) { (void)params; }
    // Runs after every change of place or size that the object shows (moves,
    // frame changes, SetPos): owners place their followers here.
    virtual void Updated() {}
    // What the object takes of the sheet: its rectangle, with whatever it
    // places around itself that the user sees (a caption).
    virtual LogicalRect Extent() const { return logicalRect; }

    void UpdateRect();
    void SetPos(QPointF metres);
    void SetSize(QSizeF metres);
    void MoveX(float dx, float width);
    void MoveY(float dy, float height);
    void MoveBy(QPoint offset);
    void MoveSelectionBy(QPoint offset);
    bool Select(std::uint32_t keyflags);
    void SetSelected(bool on);
    void ShowFrame();
    void SetFollower(bool on);
    // Places a control that belongs to the object at a rectangle in metres
    // relative to the object; it follows every rescale.
    void AddScaledChild(QWidget& child, const LogicalRect& r);
    void CopyFrom(const DCtrl& src);
    void UpdateTip();
    void SendGroupValue(const DUID& uid, const ChangeGroupValueHelper& value, int arg);
    bool IsCanvasModeObject() const;
    std::string GetParentTypeName() const;
    std::string XmlBody() const;
    void RegisterCommonProperties();
    static std::string TextFromBytes(const std::vector<char>& bytes, bool stopAtZero);

    DRectI PixelRect() const;
    DParentCtrl* Canvas() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

    void LeftDown(QPoint p, std::uint32_t keyflags);
    void LeftUp(QPoint p, std::uint32_t keyflags);
    void RightDown(QPoint p, std::uint32_t keyflags);
    // The arrow keys move the canvas selection; true for every key of a
    // movable, selected object.
    bool Key(int key);

private:
    void OnFrameChange();
    void SetPixelRect(const DRectI& r);
    void UpdateActionRefresh();

    QPointer<DRectCtrl> frame; // owned; a child of the canvas while shown
};

// Key flags of an input event, as the selection frame reports them.
std::uint32_t KeyFlagsOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
