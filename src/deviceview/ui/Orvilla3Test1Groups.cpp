// The editor's group objects: new groups made from the view, groups of a
// device's stored table and of a system file, and copies of group objects.
// The main window makes every group (WhenAddEntry); the editor describes it
// in an add-list entry and takes the group's id, uid and name from it.

#include "deviceview/ui/Orvilla3Test1.h"

#include "devices/GroupTableEntry.h"
#include "devices/GroupValuePacking.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/DGroup.h"
#include "deviceview/ui/PlainDeviceCtrl.h"
#include "foundation/Log.h"
#include "system/GroupInfo.h"
#include "system/NewBar_Group.h"
#include "system/SystemViewItems.h"

#include <pugixml.hpp>

#include <cmath>

namespace {

constexpr int FourChannelType = 1101;
constexpr int OneChannelType = 1102;
constexpr int RestoredType = 1103;
constexpr const char* OneChannelName = "Group1CH";
constexpr std::uint32_t GroupMode = 0x2871;
// The group types' ids start here; lower type ids are devices'.
constexpr int FirstGroupType = 1000;
// The group's reset object, written once a default group exists.
constexpr std::uint16_t ResetObject = 6;
constexpr int ResetValue = 5;

const QSizeF OneChannelSize(0.22, 1.0);
const QSizeF FourChannelSize(0.9, 1.0);
const QSizeF DefaultSize(0.4, 0.6);

_GroupInfoGui NewRecord(int typeId, const char* prefix)
{
    _GroupInfoGui record;
    record.Enable = true;
    record.Mode = GroupMode;
    record.TypeId = typeId;
    DUID::Make(&record.uid, prefix);
    return record;
}

// The entry the main window makes a group from.
NewBar_Group EntryOf(const _GroupInfoGui& record, int groupId)
{
    NewBar_Group entry;
    entry.typeId = record.TypeId;
    for (int i = 0; i < 4; ++i)
        entry.uid[static_cast<std::size_t>(i)] = record.uid.Word(i);
    entry.uid[4] = groupId;
    entry.devId = groupId;
    entry.typeName = record.TypeName;
    entry.name = record.Name;
    return entry;
}

DUID UidOf(const NewBar_Group& entry)
{
    DUID id;
    for (int i = 0; i < 4; ++i)
        id.SetWord(i, entry.uid[static_cast<std::size_t>(i)]);
    return id;
}

// The record takes the group the main window made: its id and, when it
// wrote one back, its uid.
void TakeGroup(_GroupInfoGui& record, const NewBar_Group& entry)
{
    if (entry.devId == -1)
        return;
    record.Reserved = entry.devId;
    if (const DUID made = UidOf(entry); made.IsValid())
        record.uid = made;
}

} // namespace

DGroup* Orvilla3Test1::PlaceGroupObject(int channels, const _GroupInfoGui& record, int groupId, QPointF at, QSizeF size,
                                        const std::string& name)
{
    // The main window's view of its groups may have drawn the new group
    // already: this object replaces that one.
    RemoveObjectByDevId(groupId);
    auto* g = new DGroup(dispatch, channels, record, groupId);
    g->MoveX(static_cast<float>(at.x()), static_cast<float>(size.width()));
    g->MoveY(static_cast<float>(at.y()), static_cast<float>(size.height()));
    AddObject(g);
    g->SetName(QString::fromStdString(name));
    RefreshItems();
    return g;
}

DGroup* Orvilla3Test1::MakeGroupObject(_GroupInfoGui& record, int groupId, const char* entryText, const char* typeName,
                                       int channels, QPointF at, QSizeF size)
{
    NewBar_Group entry = EntryOf(record, groupId);
    if (entryText)
        entry.text = entryText;
    if (callbacks.WhenAddEntry)
        callbacks.WhenAddEntry(entry);
    if (typeName)
        record.TypeName = typeName;
    TakeGroup(record, entry);
    return PlaceGroupObject(channels, record, entry.devId, at, size, entry.name);
}

DCtrl* Orvilla3Test1::AddGroup1CH(QPointF at, int groupId)
{
    _GroupInfoGui record = NewRecord(OneChannelType, "G1CH");
    return MakeGroupObject(record, groupId, nullptr, OneChannelName, 1, at, OneChannelSize);
}

DCtrl* Orvilla3Test1::AddGroup4CH(QPointF at, int groupId)
{
    _GroupInfoGui record = NewRecord(FourChannelType, "G4CH");
    return MakeGroupObject(record, groupId, nullptr, nullptr, 4, at, FourChannelSize);
}

DCtrl* Orvilla3Test1::AddDefaultGroup(QPointF at, int groupId)
{
    _GroupInfoGui record = NewRecord(RestoredType, "G1CH");
    DGroup* g = MakeGroupObject(record, groupId, OneChannelName, OneChannelName, 1, at, DefaultSize);
    // A group the main window did not make has no objects to reset.
    if (g->GetDevId() != -1)
        g->SetIntObject(GroupValuePacking::GROUP_CLASS, ResetObject, {ResetValue});
    return g;
}

void Orvilla3Test1::AddGroupControl(const GroupTableEntry& stored)
{
    // A group the view shows already (from the system file, or another
    // device's table) keeps its object.
    if (stored.IsEmpty() || GetGroupRegistry().FindUid(stored.id) >= 0)
        return;
    _GroupInfoGui record;
    record.Enable = true;
    record.Mode = GroupMode;
    record.TypeId = RestoredType;
    record.uid = stored.id;
    record.Name = stored.name;
    const QPointF at = ViewPositionOf(stored.gui[0]);
    DGroup* g = MakeGroupObject(record, -1, OneChannelName, OneChannelName, 1, at, DefaultSize);
    g->ApplyTableEntry(stored);
}

void Orvilla3Test1::CreateGroupControl(const GroupInfo& info, const pugi::xml_node* element)
{
    // The system's items keep the group and show it through the editor.
    if (systemItems) {
        systemItems->CreateGroupControl(info, element);
        return;
    }
    _GroupInfoGui record;
    record.Enable = true;
    record.Mode = GroupMode;
    record.TypeId = RestoredType;
    record.TypeName = OneChannelName;
    record.Name = info.UserName;
    record.uid = info.GroupUid;
    record.Reserved = info.groupid;
    if (element) {
        auto* g = new DGroup(dispatch, 1, record, *element);
        AddObject(g);
        g->SetName(QString::fromStdString(info.UserName));
        RefreshItems();
        return;
    }
    if (!record.uid.IsValid())
        DUID::Make(&record.uid, "G1CH");
    PlaceGroupObject(1, record, info.groupid, QPointF(0, 0), DefaultSize, info.UserName);
}

void Orvilla3Test1::OnConnCtrl(QPoint p, const GroupInfo& group, int kind)
{
    const QPointF at = canvas->PixelToMetres(p);
    DCtrl* made = nullptr;
    if (kind == 1)
        made = AddGroup1CH(at, group.groupid);
    else if (kind == 2 || kind == 4)
        made = AddGroup4CH(at, group.groupid);
    if (made)
        made->UpdateTip();
}

QPointF Orvilla3Test1::PastePlace(const DCtrl& source) const
{
    auto taken = [this](float x, float y) {
        for (const QPointer<DCtrl>& p : objects)
            if (p && std::abs(p->logicalRect.left - x) < 0.001f && std::abs(p->logicalRect.top - y) < 0.001f)
                return true;
        return false;
    };
    float x = source.logicalRect.left, y = source.logicalRect.top;
    // Bounded: a sheet holds no more objects than the view keeps.
    for (int k = 0; k < MAX_VIEW_OBJECTS; ++k) {
        x += PasteStep;
        y += PasteStep;
        if (!taken(x, y))
            break;
    }
    return QPointF(x, y);
}

void Orvilla3Test1::CopyPaste(int mode)
{
    if (mode == 1) {
        clipboard.clear();
        for (const QPointer<DCtrl>& p : canvas->selection)
            if (p && p->GetTypeKeyword() == "GroupCtrl")
                clipboard.push_back(p);
        return;
    }
    if (mode != 2)
        return;
    DParentCtrl::Selection pasted;
    for (std::size_t i = 0; i < clipboard.size();) {
        const QPointer<DCtrl> source = clipboard[i];
        if (!source) {
            clipboard.erase(clipboard.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        NewBar_Group entry;
        DCtrl* copy = nullptr;
        const bool ofGroup = source->GetDevId() != -1;
        if (!ofGroup) {
            // A copy of a free object is stored with the view: it needs room there.
            const auto* picture = qobject_cast<const BildCtrl*>(source.data());
            if (const QString full = RoomFor(1, picture ? picture->picture.size() : QSize()); !full.isEmpty()) {
                Refuse(full);
                break;
            }
            copy = source->Clone(entry);
        } else {
            entry.typeId = source->GetDeviceType();
            const std::string typeName = source->GetTypeName().toStdString();
            if (entry.typeId >= FirstGroupType)
                entry.text = typeName;
            else
                entry.typeName = typeName;
            // The copy is named as its object will be.
            entry.name = source->GetName().toStdString() + "*";
            if (callbacks.WhenAddEntry)
                callbacks.WhenAddEntry(entry);
            // Without a group of its own the copy would be a dead object
            // answering for the source's group: no copy.
            if (entry.devId == -1 || (entry.typeId >= FirstGroupType && !UidOf(entry).IsValid())) {
                LogAt(LOG_WARNING, "Orvilla3Test1::CopyPaste: ERROR the main window made no group for '" +
                                       source->GetName().toStdString() + "'");
                continue;
            }
            // The main window's view of its groups may have drawn it already.
            RemoveObjectByDevId(entry.devId);
            copy = source->Clone(entry);
        }
        if (!copy)
            continue;
        const QPointF place = PastePlace(*source);
        const float w = copy->logicalRect.Width(), h = copy->logicalRect.Height();
        copy->logicalRect = LogicalRect{static_cast<float>(place.x()), static_cast<float>(place.x()) + w,
                                        static_cast<float>(place.y()), static_cast<float>(place.y()) + h};
        canvas->Add(*copy);
        copy->UpdateRect();
        if (ofGroup)
            copy->AfterPaste();
        copy->Updated();
        copy->update();
        objects.emplace_back(copy);
        pasted.emplace_back(copy);
    }
    canvas->SelectObjects(&pasted);
    RefreshItems();
}
