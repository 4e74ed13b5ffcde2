// The device view editor's objects by device: lookup, selection, renumbering
// and removal, the system clearing's side, and the "Items" list.

#include "deviceview/ui/Orvilla3Test1.h"

#include "deviceview/ui/PropertiesWindow.h"
#include "foundation/Log.h"
#include "system/SystemViewItems.h"

#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTableWidget>

#include <algorithm>

namespace {

// A virtual device's state flag word has this value set.
constexpr int FlagVirtual = 4;
// The word of a device the main window does not answer for: virtual.
constexpr int UnknownDeviceWord = 12;

} // namespace

// ---- Finding objects by device --------------------------------------------------------------------

int Orvilla3Test1::FindByDevId(int devId) const
{
    // Free objects have no device: their -1 names none.
    if (devId == -1)
        return -1;
    if (const DCtrl* own = FindObjectByDevId(devId))
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == own)
                return static_cast<int>(i);
    // A group the system keeps without an object: past the objects.
    if (systemItems)
        if (const int i = systemItems->FindByDevId(devId); i >= 0)
            return static_cast<int>(objects.size()) + i;
    return -1;
}

bool Orvilla3Test1::HasDevId(int devId, int) const
{
    if (devId == -1)
        return false;
    return std::any_of(objects.begin(), objects.end(),
                       [devId](const QPointer<DCtrl>& p) { return p && p->GetDevId() == devId; });
}

std::vector<int> Orvilla3Test1::GetGuiParams(int devId) const
{
    if (devId == -1)
        return {};
    for (const QPointer<DCtrl>& p : objects)
        if (p && p->GetDevId() == devId)
            return p->GetGuiParams();
    // Groups and found devices that are not placed keep their stored records.
    return systemItems ? systemItems->GetGuiParams(devId) : std::vector<int>{};
}

void Orvilla3Test1::UpdateFromMap(const std::vector<int>& devIds)
{
    SelectByDevIds(devIds);
}

void Orvilla3Test1::SelectByDevIds(const std::vector<int>& devIds)
{
    const std::set<int> wanted(devIds.begin(), devIds.end());
    DParentCtrl::Selection found;
    for (const QPointer<DCtrl>& p : objects)
        if (p && p->GetDevId() != -1 && wanted.count(p->GetDevId()) && FindCtrl(found, p) < 0)
            found.push_back(p);
    if (found.empty())
        return;
    // The main window made this selection itself: it is not told back. The
    // pane shows it all the same (rebuilt only when it shows other objects,
    // so a row being edited for them stays).
    canvas->SetSelection(&found);
    DParentCtrl::Selection shown;
    for (const QPointer<DCtrl>& p : propsWindow->Shown())
        if (p)
            shown.push_back(p);
    if (shown != found)
        ShowSelectionProperties(false);
    RefreshItems();
}

void Orvilla3Test1::SelectAll(int flag)
{
    DParentCtrl::Selection all;
    if (flag == 1)
        for (const QPointer<DCtrl>& p : objects)
            if (p)
                all.push_back(p);
    canvas->SelectObjects(&all);
}

int Orvilla3Test1::ChangeDevId(int oldId, int newId)
{
    if (oldId == -1)
        return -1;
    for (const QPointer<DCtrl>& p : objects)
        if (p && p->GetDevId() == oldId) {
            p->SetDevId(newId);
            p->UpdateTip();
            clipboard.clear();
            canvas->SetSelection(nullptr);
            RefreshItems();
            return 0;
        }
    return -1;
}

// ---- Removal --------------------------------------------------------------------------------------

DCtrl* Orvilla3Test1::FindObjectByDevId(int devId) const
{
    if (devId == -1)
        return nullptr;
    for (const QPointer<DCtrl>& p : objects)
        if (p && p->GetDevId() == devId)
            return p.data();
    return nullptr;
}

bool Orvilla3Test1::RemoveObjectByDevId(int devId)
{
    if (devId == -1)
        return false;
    for (std::size_t i = 0; i < objects.size();) {
        if (!objects[i]) {
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (objects[i]->GetDevId() == devId) {
            delete objects[i].data();
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            RefreshItems();
            return true;
        }
        ++i;
    }
    return false;
}

void Orvilla3Test1::RemoveDevId(int devId)
{
    // The id leaves the system: the object and what the system's items
    // still hold of it (a group's item outlives its object otherwise).
    RemoveObjectByDevId(devId);
    if (systemItems)
        systemItems->RemoveDevId(devId);
}

void Orvilla3Test1::RemoveFreeObjects()
{
    ObjectList kept;
    for (QPointer<DCtrl>& p : objects) {
        if (!p)
            continue;
        if (p->GetDevId() == -1)
            delete p.data();
        else
            kept.push_back(p);
    }
    objects = std::move(kept);
    RefreshItems();
}

void Orvilla3Test1::RemoveSelected(int flag)
{
    RemoveSelectedWith(flag, {});
}

void Orvilla3Test1::RemoveSelectedAsked()
{
    QStringList groups;
    for (const QPointer<DCtrl>& p : canvas->selection)
        if (p && p->GetDevId() != -1 && p->GetTypeKeyword() == "GroupCtrl")
            groups << QString("\"%1\"").arg(p->GetName());
    if (!groups.isEmpty()) {
        const QString text =
            kRemoveGroupQuestion.arg((groups.size() == 1 ? "the group " : "the groups ") + groups.join(", "));
        const bool yes = WhenAskYesNo
                             ? WhenAskYesNo(text.toStdString())
                             : QMessageBox::question(this, tr("Remove"), text, QMessageBox::Yes | QMessageBox::No,
                                                     QMessageBox::No) == QMessageBox::Yes;
        if (!yes)
            return;
    }
    RemoveSelected(1);
}

void Orvilla3Test1::RemoveSelectedWith(int flag, const std::vector<int>& moreIds)
{
    std::vector<int> ids;
    // A copy: destroying an object changes the selection.
    const DParentCtrl::Selection chosen = canvas->selection;
    for (const QPointer<DCtrl>& p : chosen) {
        if (!p)
            continue;
        if (p->GetDevId() != -1) {
            if (std::find(ids.begin(), ids.end(), p->GetDevId()) == ids.end())
                ids.push_back(p->GetDevId());
            continue;
        }
        const int i = FindCtrl(objects, p);
        if (i < 0)
            continue;
        delete p.data();
        objects.erase(objects.begin() + i);
    }
    canvas->SetSelection(nullptr);
    for (int id : moreIds)
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    // A device object goes only when the main window removes its device.
    if (!ids.empty() && callbacks.WhenRemoveDevices)
        callbacks.WhenRemoveDevices(ids, flag != 0);
    RefreshItems();
}

void Orvilla3Test1::ClearAll(bool clearGroupParams)
{
    DParentCtrl::Selection all;
    for (const QPointer<DCtrl>& p : objects)
        if (p)
            all.push_back(p);
    canvas->SetSelection(&all);
    RemoveSelectedWith(clearGroupParams ? 1 : 0, systemItems ? systemItems->ClearIds() : std::vector<int>{});
}

void Orvilla3Test1::RemoveVirtualDeviceObjects()
{
    DParentCtrl::Selection virtuals;
    for (const QPointer<DCtrl>& p : objects) {
        // Free objects name no device: they are not a virtual device's.
        if (!p || p->GetDevId() == -1)
            continue;
        int word = UnknownDeviceWord;
        GetDeviceFlags(p->GetDevId(), word);
        if (word & FlagVirtual)
            virtuals.push_back(p);
    }
    canvas->SetSelection(&virtuals);
    RemoveSelectedWith(1, systemItems ? systemItems->VirtualIds() : std::vector<int>{});
}

std::set<int> Orvilla3Test1::GetShownDeviceIds() const
{
    std::set<int> ids;
    for (const QPointer<DCtrl>& p : objects)
        if (p && p->GetDevId() != -1)
            ids.insert(p->GetDevId());
    return ids;
}

void Orvilla3Test1::BindRemoveDevices(RemoveDevices remove)
{
    callbacks.WhenRemoveDevices = std::move(remove);
}

int Orvilla3Test1::GetDeviceFlags(int devId, int& word)
{
    Orvilla3Test1* e = GetInstance();
    if (!e)
        return -1;
    return e->SendCommand(4, devId, &word);
}

// ---- What the system's own items keep -------------------------------------------------------------

std::string Orvilla3Test1::FindGroupByUid(const DUID& id)
{
    return systemItems ? systemItems->FindGroupByUid(id) : std::string();
}

void Orvilla3Test1::PlaceGroup(const GroupInfo& info)
{
    if (systemItems)
        systemItems->PlaceGroup(info);
}

// ---- The "Items" list -----------------------------------------------------------------------------

void Orvilla3Test1::RefreshItems()
{
    // The 3D view draws the same list: it repaints only when asked, so an
    // object added or removed without a move would not show there.
    view3d->Redraw();
    refreshingItems = true;
    itemsGrid->setRowCount(0);
    int index = 0;
    itemsGrid->clearSelection();
    // The canvas's order: from the bottom-most object up.
    const std::vector<QWidget*> stack = canvas->StackTopDown();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto* obj = qobject_cast<DCtrl*>(*it);
        if (!obj || obj->follower)
            continue;
        const int row = itemsGrid->rowCount();
        itemsGrid->insertRow(row);
        // The column holds the object itself for the selection; its memory
        // address means nothing to a user and took the room of the name.
        auto* ctrl = new QTableWidgetItem;
        ctrl->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(obj)));
        const LogicalRect& r = obj->logicalRect;
        ctrl->setData(Qt::UserRole + 1, QVariantList{r.left, r.top, r.Width(), r.Height()});
        itemsGrid->setItem(row, 0, new QTableWidgetItem(QString::number(++index)));
        itemsGrid->setItem(row, 1, ctrl);
        itemsGrid->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(obj->GetTypeKeyword())));
        itemsGrid->setItem(row, 3, new QTableWidgetItem(obj->GetCtrlName()));
        if (FindCtrl(canvas->selection, obj) >= 0)
            itemsGrid->selectionModel()->select(itemsGrid->model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    refreshingItems = false;
}

void Orvilla3Test1::OnItemsSelect()
{
    if (refreshingItems)
        return;
    DParentCtrl::Selection chosen;
    const QModelIndexList rows = itemsGrid->selectionModel()->selectedRows(1);
    std::vector<int> order;
    for (const QModelIndex& i : rows)
        order.push_back(i.row());
    std::sort(order.begin(), order.end());
    for (int row : order)
        if (const QTableWidgetItem* item = itemsGrid->item(row, 1))
            if (auto* obj = qobject_cast<DCtrl*>(item->data(Qt::UserRole).value<QObject*>()))
                chosen.emplace_back(obj);
    canvas->SetSelection(&chosen);
    // The main window is not told (the choice comes from the editor's own
    // list), but the property pane shows what is now selected, or it would
    // edit objects that are no longer chosen.
    propsWindow->SetObjects(&canvas->selection);
}
