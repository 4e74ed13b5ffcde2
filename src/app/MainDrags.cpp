#include "app/MainDrags.h"
#include "app/Orvilla3.h"

#include "devices/CDeviceHandler.h"
#include "foundation/ui/DragOrigin.h"
#include "system/CGroupHandler2.h"
#include "system/ui/GroupTabBar.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>

#include <functional>

namespace {

constexpr const char* kPhysDeviceFormat = "dragphysdevice";
constexpr const char* kGroupDragFormat = "draggroup";

// The check of a drop of this program's own drag data (MainDrags::OwnDragData):
// kind -1 while the data of the format names an item that `find` knows (and
// takes in), dropKind on the drop itself; false, kind 0, for other data, and
// false for an item the view shows already unless it may be moved there.
bool AcceptOwnDrop(const std::set<int>& shown, const QMimeData& clip, const char* format, bool drop, int dropKind,
                   int& kind, const std::function<bool(int id)>& find, bool shownMoves = false)
{
    kind = 0;
    if (!clip.hasFormat(format))
        return false;
    kind = -1;
    bool ok = false;
    const int id = clip.data(format).toInt(&ok);
    if (!ok || !find(id))
        return true;
    if (shown.count(id) && !shownMoves)
        return false;
    if (drop)
        kind = dropKind;
    return true;
}
// Starts a group's drag when the left button, pressed on a group's tab,
// moves farther than the platform's drag distance. It watches the tab bar
// without taking its events: a click still selects the tab.
class GroupTabDragStarter : public QObject {
public:
    GroupTabDragStarter(GroupTabBar& tabs, MainDrags& w) : QObject(&tabs), tabs_(tabs), w_(w) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != &tabs_)
            return false;
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            pressedKey_ = m->button() == Qt::LeftButton ? tabs_.TabKey(tabs_.tabAt(m->position().toPoint())) : -1;
            pressedAt_ = m->position().toPoint();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            pressedKey_ = -1;
        } else if (e->type() == QEvent::MouseMove && pressedKey_ > 0) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (!(m->buttons() & Qt::LeftButton)) {
                pressedKey_ = -1;
            } else if ((m->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
                // One drag per press; the drag runs its own loop until the drop.
                const int key = pressedKey_;
                pressedKey_ = -1;
                w_.GroupTabDrag(key);
                return true;
            }
        }
        return false;
    }

private:
    GroupTabBar& tabs_;
    MainDrags& w_;
    int pressedKey_ = -1; // the blank first tab has key 0: never dragged
    QPoint pressedAt_;
};

constexpr const char* kGroupTabDragTip = "Drag a group onto the device view to place its screen there";

} // namespace

MainDrags::MainDrags(Orvilla3& main_) : main(main_) {}

std::unique_ptr<QMimeData> MainDrags::OwnDragData(const char* format, int id)
{
    auto clip = std::make_unique<QMimeData>();
    clip->setData(format, QByteArray::number(id));
    // The id means something only here.
    DragOrigin::Mark(*clip);
    return clip;
}

bool MainDrags::RunOwnDrag(std::unique_ptr<QMimeData> clip, int standardIcon)
{
    if (!clip)
        return false;
    auto* drag = new QDrag(&main);
    drag->setMimeData(clip.release());
    drag->setPixmap(main.style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)).pixmap(32, 32));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    return true;
}

std::unique_ptr<QMimeData> MainDrags::DeviceDragData(int devId) const
{
    const CDeviceHandler* h = main.System().FindDevice(devId);
    if (!h || h->HasViewControl() || h->GetExtraUnitCount() != 0)
        return nullptr;
    return OwnDragData(kPhysDeviceFormat, devId);
}

std::unique_ptr<QMimeData> MainDrags::GroupDragData(int groupid)
{
    // A group the sheet shows already moves where it is dropped.
    return main.System().FindGroupHandler(groupid) ? OwnDragData(kGroupDragFormat, groupid) : nullptr;
}

bool MainDrags::DeviceTreeDrag(bool skip, int devId)
{
    return !skip && RunOwnDrag(DeviceDragData(devId), QStyle::SP_ComputerIcon);
}

bool MainDrags::AcceptDeviceDrop(const std::set<int>& shown, const QMimeData& clip, bool drop, DeviceInfo& record,
                                 int& kind)
{
    return AcceptOwnDrop(shown, clip, kPhysDeviceFormat, drop, 2, kind,
                         [&](int devId) { return main.System().GetDeviceInfo(devId, record) == 0; });
}

bool MainDrags::AcceptGroupDrop(const std::set<int>& shown, const QMimeData& clip, bool drop, GroupInfo& record,
                                int& kind)
{
    // A group the sheet shows already is taken too: its object goes where
    // the user dropped it (every group shows on the sheet, so a refusal left
    // the drag without any effect the user could see).
    return AcceptOwnDrop(
        shown, clip, kGroupDragFormat, drop, 4, kind,
        [&](int groupid) {
            const CGroupHandler2* g = main.System().FindGroupHandler(groupid);
            if (g)
                record = g->GetInfo();
            return g != nullptr;
        },
        true);
}

void MainDrags::UseGroupTabDrags(GroupTabBar& groupTabs)
{
    groupTabs.installEventFilter(new GroupTabDragStarter(groupTabs, *this));
    // Nothing else on the tabs tells that they can be dragged.
    groupTabs.setToolTip(kGroupTabDragTip);
}

bool MainDrags::GroupTabDrag(int groupid)
{
    return RunOwnDrag(GroupDragData(groupid), QStyle::SP_DirIcon);
}
