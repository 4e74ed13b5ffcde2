// The groups of the system on the device view's sheet in the running program
// (and a group dragged there from the group list):
// the system's view items tell the editor of every group, and the editor shows
// it as a group object with the group's screen. From then on the group object
// answers the group table for its group (values and view words), so a device
// stores what the object shows.

#include "app/Orvilla3.h"

#include "deviceview/DeviceObjectGeometry.h"
#include "deviceview/ui/DGroup.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "system/SystemViewItems.h"
#include "system/ui/GroupTabBar.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

#include <set>

namespace {

// Starts a group's drag when the left button, pressed on a group's tab,
// moves farther than the platform's drag distance. It watches the tab bar
// without taking its events: a click still selects the tab.
class GroupTabDragStarter : public QObject {
public:
    GroupTabDragStarter(GroupTabBar& tabs, Orvilla3& w) : QObject(&tabs), tabs_(tabs), w_(w) {}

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
    Orvilla3& w_;
    int pressedKey_ = -1; // the blank first tab has key 0: never dragged
    QPoint pressedAt_;
};

constexpr const char* kGroupTabDragTip = "Drag a group onto the device view to place its screen there";

// Where a group without a stored place shows, and its size, in metres.
constexpr float GroupWidth = 0.4f;
constexpr float GroupHeight = 0.6f;

class EditorGroupObjects : public GroupObjectView {
public:
    EditorGroupObjects(Orvilla3Test1& editor, CDispatchBase& dispatcher) : editor_(&editor), dispatcher_(dispatcher)
    {
    }
    // The objects need the dispatcher, which goes with the main window: they
    // go first.
    ~EditorGroupObjects() override
    {
        // HideGroup takes the id out of the set: walk a copy.
        const std::set<int> shown = shown_;
        for (int id : shown)
            HideGroup(id);
    }

    bool ShowGroup(int groupid, const _GroupInfoGui& given, const pugi::xml_node* element,
                   const std::vector<int>& guiParams) override
    {
        if (!editor_ || groupid == -1)
            return false;
        // Made anew: a stored element brings its place and size. Only the
        // editor's own object goes: the system's item is the one being shown.
        editor_->RemoveObjectByDevId(groupid);
        _GroupInfoGui record = given;
        record.Reserved = groupid;
        DGroup* g = nullptr;
        if (element) {
            g = new DGroup(&dispatcher_, 1, record, *element);
        } else {
            g = new DGroup(&dispatcher_, 1, record, groupid);
            float x = 0, y = 0;
            if (guiParams.size() == 4) {
                const DeviceObjectGeometry::Millimetres mm = DeviceObjectGeometry::UnpackPosition(guiParams[0]);
                x = static_cast<float>(mm.x) * 0.001f;
                y = static_cast<float>(mm.y) * 0.001f;
            }
            g->logicalRect = LogicalRect{x, x + GroupWidth, y, y + GroupHeight};
        }
        editor_->AddObject(g);
        if (guiParams.size() == 4)
            g->SetGUIParameter(guiParams);
        else if (element)
            // The element brought the lock; it stores no caption switch.
            g->SetShowName(true);
        else
            g->SetGUIParameter({0, 2, 0, 0});
        g->Caption().SetName(QString::fromStdString(record.Name));
        editor_->RefreshItems();
        shown_.insert(groupid);
        return true;
    }

    void ApplyTableEntry(int groupid, const GroupTableEntry& entry) override
    {
        if (DGroup* g = Find(groupid))
            g->ApplyTableEntry(entry);
    }

    std::string GroupXml(int groupid) const override
    {
        const DGroup* g = Find(groupid);
        return g ? g->GetXml() : std::string();
    }

    void HideGroup(int groupid) override
    {
        shown_.erase(groupid);
        if (editor_)
            editor_->RemoveObjectByDevId(groupid);
    }

private:
    DGroup* Find(int groupid) const
    {
        return editor_ ? qobject_cast<DGroup*>(editor_->FindObjectByDevId(groupid)) : nullptr;
    }

    // The editor is a child of the main window and may go first.
    QPointer<Orvilla3Test1> editor_;
    CDispatchBase& dispatcher_;
    std::set<int> shown_;
};

} // namespace

void Orvilla3::UseEditorForGroupObjects()
{
    if (!systemViewItems || !viewEditor || editorGroupObjects)
        return;
    editorGroupObjects = std::make_unique<EditorGroupObjects>(*viewEditor, System().GetDispatcher());
    systemViewItems->SetGroupObjectView(editorGroupObjects.get());
}

void Orvilla3::UseGroupTabDrags()
{
    if (!groupTabs)
        return;
    groupTabs->installEventFilter(new GroupTabDragStarter(*groupTabs, *this));
    // Nothing else on the tabs tells that they can be dragged.
    groupTabs->setToolTip(kGroupTabDragTip);
}

bool Orvilla3::GroupTabDrag(int groupid)
{
    return RunOwnDrag(GroupDragData(groupid), QStyle::SP_DirIcon);
}
