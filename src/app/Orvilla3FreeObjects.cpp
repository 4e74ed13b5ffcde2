// The device view in the running program. In the full layout the editor is
// the system's view: it places the devices' objects, shows the free objects
// and keeps the selection; the system's own items keep the groups and the
// records of found devices it shows no object for. In the Lite layout the
// editor has no pane: the system's items keep the devices and groups, the
// editor only holds the texts, pictures and racks of a loaded system so that
// a stored one keeps them.

#include "app/Orvilla3.h"

#include "devices/CDeviceHandler.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "system/SystemViewItems.h"

#include <QPointer>

namespace {

class EditorFreeObjects : public FreeObjectView {
public:
    explicit EditorFreeObjects(Orvilla3Test1& editor) : editor_(&editor) {}
    std::string FreeObjectsXml() const override
    {
        return editor_ ? editor_->ToXml() : std::string("<GUI-Objects></GUI-Objects>");
    }
    void ReadFreeObjects(const pugi::xml_node& guiObjects) override
    {
        if (editor_)
            editor_->ParseXML(guiObjects);
    }
    void ClearFreeObjects() override
    {
        if (editor_)
            editor_->RemoveFreeObjects();
    }

private:
    // The editor is a child of the main window and may go first.
    QPointer<Orvilla3Test1> editor_;
};

} // namespace

void Orvilla3::UseEditorForFreeObjects()
{
    if (!systemViewItems || !viewEditor || editorFreeObjects)
        return;
    editorFreeObjects = std::make_unique<EditorFreeObjects>(*viewEditor);
    systemViewItems->SetFreeObjectView(editorFreeObjects.get());
}

void Orvilla3::UseEditorAsDeviceView()
{
    if (!systemViewItems || !viewEditor || System().GetViewItems() == viewEditor)
        return;
    viewEditor->UseSystemItems(systemViewItems.get());
    System().SetViewItems(viewEditor);
    systemOps->SetDeviceViewEditor(viewEditor);
}

void Orvilla3::SyncDeviceView()
{
    // Every device of the system the editor shows no object for gets one,
    // with its related devices below it; then every group without one.
    if (!viewEditor || System().GetViewItems() != viewEditor)
        return;
    for (int id : System().GetDeviceIds()) {
        const CDeviceHandler* h = System().FindDevice(id);
        if (!h || viewEditor->HasDevId(id) || !System().IsStoredWithSystem(*h))
            continue;
        viewEditor->RebuildGroups(QPoint(0, 0), h->GetInfo());
    }
    // Ids first: making an object may change the group list.
    std::vector<int> groupIds;
    for (int i = 0; i < System().GetGroupCount(); ++i)
        groupIds.push_back(System().GetGroup(i).GetGroupId());
    for (int id : groupIds) {
        const CGroupHandler2* g = System().FindGroupHandler(id);
        if (!g || viewEditor->HasDevId(id))
            continue;
        viewEditor->OnConnCtrl(QPoint(0, 0), g->GetInfo(), 1);
    }
}
