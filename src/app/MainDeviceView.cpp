#include "app/MainDeviceView.h"
#include "app/MainDrags.h"
#include "app/MainInstalled.h"
#include "app/MainRenamer.h"
#include "app/MainSystemOps.h"
#include "app/Orvilla3.h"
#include "app/ViewEditorCallbacks.h"
#include "devices/CustomDeviceData.h"
#include "foundation/Log.h"
#include "guiobjects/CFactory.h"

#include "devices/CDeviceHandler.h"
#include "deviceview/DeviceObjectGeometry.h"
#include "deviceview/ui/DGroup.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/ViewObjectKinds.h"
#include "system/SystemViewItems.h"

#include <QMenu>
#include <QPointer>

#include <set>

namespace {

// The system clearing's side of the program's own view items.
class SystemViewClearing : public DeviceViewEditorOps {
public:
    explicit SystemViewClearing(SystemViewItems& items) : items_(items) {}
    void ClearAll(bool clearGroupParams) override { items_.ClearAll(clearGroupParams, removeDevices_); }
    void RemoveVirtualDeviceObjects() override { items_.RemoveVirtualDeviceObjects(removeDevices_); }
    std::set<int> GetShownDeviceIds() const override { return items_.GetShownDeviceIds(); }
    void BindRemoveDevices(RemoveDevices remove) override { removeDevices_ = std::move(remove); }

private:
    SystemViewItems& items_;
    RemoveDevices removeDevices_;
};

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

// Where a group without a stored place shows, and its size, in metres.
constexpr float GroupWidth = 0.4f;
constexpr float GroupHeight = 0.6f;

class EditorGroupObjects : public GroupObjectView {
public:
    EditorGroupObjects(Orvilla3Test1& editor, CDispatchBase& dispatcher) : editor_(&editor), dispatcher_(dispatcher) {}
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

// The editor's operations carried out by the main window.
class MainEditorTarget : public ViewEditorTarget {
public:
    explicit MainEditorTarget(Orvilla3& w) : w_(w) {}

    int AcceptDeviceDrop(const std::vector<int>& present, const QMimeData& clip, DeviceInfo& info) override
    {
        int kind = 0;
        const std::set<int> shown(present.begin(), present.end());
        return w_.Drags().AcceptDeviceDrop(shown, clip, true, info, kind) ? kind : 0;
    }
    int AcceptGroupDrop(const std::vector<int>& present, const QMimeData& clip, GroupInfo& info) override
    {
        int kind = 0;
        const std::set<int> shown(present.begin(), present.end());
        return w_.Drags().AcceptGroupDrop(shown, clip, true, info, kind) ? kind : 0;
    }
    void RemoveDevicesFromSystem(const std::vector<int>& ids, bool reset) override
    {
        w_.System().RemoveItemsFromSystem(ids, reset);
    }
    void SelectDevice(int devId, bool keepTab) override { w_.System().GUI_SelectDevice(devId, keepTab ? 1 : 0); }
    void SelectGroup(int groupId, bool skip) override { w_.System().GUI_SelectGroup(groupId, skip); }
    void ShowDeviceInPane(int devId, int pane) override { w_.System().ShowDevicePane(devId, pane); }
    void SyncView() override { w_.DeviceView().SyncDeviceView(); }
    void AddEntry(NewBar_Group& entry) override { w_.DeviceView().AddEditorObject(entry); }
    void ForwardGroupValue(const DUID& id, const ChangeGroupValueHelper& change, int devId) override
    {
        w_.System().ChangeGroupValueOnDevices(id, change, devId);
    }
    void NewGroupScreen(CFactory** out, int unused, int typeId) override
    {
        w_.DeviceView().GetNewGroupScreen(out, unused, typeId);
    }
    int CheckGrouping(int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states) override
    {
        return w_.System().CheckForGrouping(devId, record, states);
    }
    void GroupCommand(int command, _GROUP_COMMAND_PARAM& param) override
    {
        w_.System().CheckForGrouping(command, param);
    }
    void OpenMerger(int which) override
    {
        w_.Renamer().MergerOpen(which);
        // The merge dialog leaves the window ignoring the mouse while it opens.
        w_.setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    int Command(int command, int devId, void* data) override
    {
        int result = -2;
        w_.DeviceView().GUICommands(command, devId, data, &result);
        return result;
    }

private:
    Orvilla3& w_;
};

} // namespace

MainDeviceView::MainDeviceView(Orvilla3& main_) : main(main_) {}

MainDeviceView::~MainDeviceView() = default;

void MainDeviceView::UseSystemViewItems()
{
    if (systemViewItems)
        return;
    systemViewItems = std::make_unique<SystemViewItems>(main.System());
    systemViewClearing = std::make_unique<SystemViewClearing>(*systemViewItems);
    main.System().SetViewItems(systemViewItems.get());
    main.SystemOps().SetDeviceViewEditor(systemViewClearing.get());
}

void MainDeviceView::UseEditorForFreeObjects()
{
    Orvilla3Test1* editor = main.GetViewEditor();
    if (!systemViewItems || !editor || editorFreeObjects)
        return;
    editorFreeObjects = std::make_unique<EditorFreeObjects>(*editor);
    systemViewItems->SetFreeObjectView(editorFreeObjects.get());
}

void MainDeviceView::UseEditorAsDeviceView()
{
    Orvilla3Test1* editor = main.GetViewEditor();
    if (!systemViewItems || !editor || main.System().GetViewItems() == editor)
        return;
    editor->UseSystemItems(systemViewItems.get());
    main.System().SetViewItems(editor);
    main.SystemOps().SetDeviceViewEditor(editor);
}

void MainDeviceView::SyncDeviceView()
{
    Orvilla3Test1* editor = main.GetViewEditor();
    // Every device of the system the editor shows no object for gets one,
    // with its related devices below it; then every group without one.
    if (!editor || main.System().GetViewItems() != editor)
        return;
    for (int id : main.System().GetDeviceIds()) {
        const CDeviceHandler* h = main.System().FindDevice(id);
        if (!h || editor->HasDevId(id) || !main.System().IsStoredWithSystem(*h))
            continue;
        editor->RebuildGroups(QPoint(0, 0), h->GetInfo());
    }
    // Ids first: making an object may change the group list.
    std::vector<int> groupIds;
    for (int i = 0; i < main.System().GetGroupCount(); ++i)
        groupIds.push_back(main.System().GetGroup(i).GetGroupId());
    for (int id : groupIds) {
        const CGroupHandler2* g = main.System().FindGroupHandler(id);
        if (!g || editor->HasDevId(id))
            continue;
        editor->OnConnCtrl(QPoint(0, 0), g->GetInfo(), 1);
    }
}

QImage MainDeviceView::DeviceTypePicture(const CustomDeviceData& type)
{
    const QImage own = ViewObjectKinds::RecordPicture(type);
    if (!own.isNull() || type.ImageName.empty() || type.TypeName.empty())
        return own;
    // A table loaded without its icons: the product folder's file.
    return Orvilla3::GetImage("Products/" + type.TypeName + "/" + type.ImageName);
}

void MainDeviceView::UseDeviceObjects()
{
    Orvilla3Test1* editor = main.GetViewEditor();
    if (!editor)
        return;
    editor->objectKinds.RegisterDeviceObjects(&main.System().GetDispatcher(), &MainDeviceView::DeviceTypePicture);
}

void MainDeviceView::UseEditorForGroupObjects()
{
    Orvilla3Test1* editor = main.GetViewEditor();
    if (!systemViewItems || !editor || editorGroupObjects)
        return;
    editorGroupObjects = std::make_unique<EditorGroupObjects>(*editor, main.System().GetDispatcher());
    systemViewItems->SetGroupObjectView(editorGroupObjects.get());
}

void MainDeviceView::Detach()
{
    // The group objects answer the group table no more.
    if (systemViewItems)
        systemViewItems->SetGroupObjectView(nullptr);
    if (systemViewItems && main.System().GetViewItems() == systemViewItems.get())
        main.System().SetViewItems(nullptr);
    if (systemViewClearing && main.SystemOps().GetDeviceViewEditor() == systemViewClearing.get())
        main.SystemOps().SetDeviceViewEditor(nullptr);
}

void MainDeviceView::BindEditorCallbacks()
{
    Orvilla3Test1* editor = main.GetViewEditor();
    if (!editor)
        return;
    editorTarget = std::make_unique<MainEditorTarget>(main);
    BindViewEditorCallbacks(editor->callbacks, *editorTarget);
}

void MainDeviceView::GUICommands(int command, int devId, void* data, int* result)
{
    if (!result)
        return;
    // Compared unsigned, so negative commands are refused too.
    if (static_cast<unsigned>(command) > 6u) {
        *result = -10;
        return;
    }
    switch (command) {
    case 0:
    case 2: {
        if (command == 2) {
            // A uid that no object list carries names no device: it must not
            // fall back to whatever device 0 would be.
            const std::uint32_t mapped = main.System().GetDispatcher().FindDeviceByUid(devId);
            if (mapped == 0) {
                *result = -1;
                return;
            }
            devId = static_cast<int>(mapped);
        }
        DeviceInfo scratch;
        *result = main.System().GetDeviceInfo(devId, data ? *static_cast<DeviceInfo*>(data) : scratch);
        return;
    }
    case 1: {
        auto* out = static_cast<std::vector<CustomDeviceData>*>(data);
        if (out) {
            out->clear();
            for (int i = 0; i < main.Installed().GetProductNames().GetCount(); ++i)
                if (main.Installed().GetProductNames()[i].Enable) {
                    out->push_back(main.Installed().GetProductNames()[i].ExtendedDatas);
                    // The stored record does not carry its type (nor always
                    // its type name); the editor adds and places devices of a
                    // record by them, so the product gives them.
                    out->back().DeviceTypeId = main.Installed().GetProductNames()[i].Type;
                    if (out->back().TypeName.empty())
                        out->back().TypeName = main.Installed().GetProductNames()[i].ProductName;
                }
        }
        *result = 0;
        return;
    }
    case 3: {
        CDeviceHandler* h = main.System().FindDevice(devId);
        if (!h) {
            *result = -1;
            return;
        }
        if (auto* out = static_cast<std::vector<int>*>(data))
            *out = h->CollectItems();
        *result = 0;
        return;
    }
    case 4: {
        auto* word = static_cast<int*>(data);
        if (CDeviceHandler* h = main.System().FindDevice(devId)) {
            if (word)
                *word = static_cast<int>(h->GetFlags());
            *result = 0;
            return;
        }
        LogAlways("Orvilla3::GUICommands(OV_GETCONSTATE): ERROR devid=" + std::to_string(devId) + " NOT FOUND");
        // The word of a handler that was just made: virtual, in the system, offline.
        if (word)
            *word = static_cast<int>(CDeviceHandler::FLAG_VIRTUAL | CDeviceHandler::FLAG_SYSTEM_MEMBER);
        *result = -1;
        return;
    }
    case 5: {
        CDeviceHandler* h = main.System().FindDevice(devId);
        if (!h) {
            *result = -1;
            return;
        }
        h->EditConnection();
        *result = 0;
        return;
    }
    default: // 6
        if (auto* menu = static_cast<QMenu*>(data))
            main.DeviceMenu(devId, *menu);
        *result = 0;
        return;
    }
}

void MainDeviceView::AddEditorObject(NewBar_Group& entry)
{
    if (!entry.typeName.empty()) {
        main.System().AddDeviceByMenu(entry);
        return;
    }
    // An object for a group of the system (dropped from the group list, or
    // one the view lost): the group is there, a second one is not made.
    if (const CGroupHandler2* g = entry.devId > 0 ? main.System().FindGroupHandler(entry.devId) : nullptr) {
        const DUID& uid = g->GetUid();
        for (int i = 0; i < 4; ++i)
            entry.uid[static_cast<std::size_t>(i)] = uid.Word(i);
        entry.uid[4] = entry.devId;
        entry.name = g->GetInfo().UserName;
        return;
    }
    main.System().AddGroupByMenu(entry);
}

void MainDeviceView::GetNewGroupScreen(CFactory** out, int, int typeId)
{
    if (!out)
        return;
    *out = nullptr;
    const int i = main.Installed().Templates().FindGui(typeId, "GROUPGUI", "NEWGUI", false);
    if (i >= 0)
        *out = main.Installed().Templates().GetScreen(i);
}

bool MainDeviceView::IsNameUsedByDevice(const std::string& name, int groupUid) const
{
    if (name.empty())
        return false;
    for (int i = 0; i < main.System().GetGroupCount(); ++i) {
        const GroupInfo& g = main.System().GetGroup(i).GetInfo();
        if (g.UserName == name && (groupUid == 0 || groupUid != g.groupid))
            return false;
    }
    return true;
}

int MainDeviceView::GetDeviceObjectString(int devId, std::uint16_t id, std::uint16_t sid, std::string& out) const
{
    CDispatchBase& d = main.System().GetDispatcher();
    if (!d.GetObjectList(static_cast<std::uint32_t>(devId)))
        return -1;
    std::vector<char> chars;
    if (!d.GetValues<char>(static_cast<std::uint32_t>(devId), ObjectKey::Make(id, sid), chars))
        return -2;
    std::size_t n = 0;
    while (n < chars.size() && chars[n] != 0)
        ++n;
    out.assign(chars.data(), n);
    return 0;
}

std::vector<int> MainDeviceView::GetViewItemsOfDevice(int devId) const
{
    // Handlers ask while they store, also when no main window exists.
    Orvilla3* window = g_MainWindow.load();
    return window ? window->System().GetViewGuiParams(devId) : std::vector<int>{};
}
