// What the user does in the device view editor beyond editing single objects:
// the toolbar, the "Add" and context menus, the "Items" list's events, the
// sheet settings, the drops onto the sheet and the placing of objects.

#include "deviceview/ui/Orvilla3Test1.h"

#include "deviceview/DeviceObjectGeometry.h"
#include "deviceview/PropertyRows.h"
#include "deviceview/ViewZoom.h"
#include "deviceview/ui/AmpCtrl.h"
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/MyImg2.h"
#include "deviceview/ui/PictureCodec.h"
#include "deviceview/ui/PlainDeviceCtrl.h"
#include "deviceview/ui/PropertiesWindow.h"
#include "foundation/Log.h"
#include "foundation/ui/MenuMnemonics.h"
#include "system/GroupCommandParam.h"

#include <QAction>
#include <QColor>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr const char* kGroupTablePrompt =
    "Rebuild groups from device (YES)?. Click (NO) for deleting group parameters on device.";
constexpr const char* kNotSet = "not set";
// A stored view's file is read whole; no system holds a larger view.
constexpr qint64 MaxObjectListFile = 64ll << 20;

bool IsKnownControlType(const std::string& t)
{
    return t == CustomDeviceData::T_SELFPOWERED || t == CustomDeviceData::T_AMP || t == CustomDeviceData::T_CONTROLLER;
}

// The size of a plain device object from its type record, as the drawn
// ones take it: loudspeakers as the record says, amplifiers and controllers
// a rack's width by whole rack units.
QSizeF DeviceSize(const CustomDeviceData& type)
{
    if (type.ControlType == CustomDeviceData::T_SELFPOWERED)
        return QSizeF(type.LogicDimension.cx, type.LogicDimension.cy);
    return QSizeF(DeviceObjectGeometry::RackWidth,
                  DeviceObjectGeometry::RackHeight(DeviceObjectGeometry::RackUnits(type.LogicDimension.cy)));
}

QIcon IconOf(const CustomDeviceData& type)
{
    if (const auto* img = static_cast<const QImage*>(type.Icon.get()); img && !img->isNull())
        return QIcon(QPixmap::fromImage(*img));
    return QIcon();
}

} // namespace

// ---- Placing objects ------------------------------------------------------------------------------

void Orvilla3Test1::RefreshDeviceTypes()
{
    std::vector<CustomDeviceData> fetched;
    if (SendCommand(1, 0, &fetched) == 0)
        deviceTypes = std::move(fetched);
}

const CustomDeviceData* Orvilla3Test1::FindDeviceType(const std::string& typeName) const
{
    for (const CustomDeviceData& t : deviceTypes)
        if (t.TypeName == typeName && IsKnownControlType(t.ControlType))
            return &t;
    return nullptr;
}

DCtrl* Orvilla3Test1::AddDeviceObject(const DeviceInfo& info, const CustomDeviceData& type, QPointF at)
{
    if (!IsKnownControlType(type.ControlType))
        return nullptr;
    // The program's kinds draw the device; a kind it has none for, a box.
    std::unique_ptr<DCtrl> made = objectKinds.MakeDevice(info, type);
    if (!made) {
        auto plain = std::make_unique<PlainDeviceCtrl>(info.DevId);
        const QSizeF size = DeviceSize(type);
        plain->MoveX(0, static_cast<float>(size.width()));
        plain->MoveY(0, static_cast<float>(size.height()));
        plain->typeText = type.TypeName;
        plain->deviceType = info.Type;
        made = std::move(plain);
    }
    DCtrl* obj = made.release();
    // The kind sized it; here it only moves.
    obj->MoveX(static_cast<float>(at.x()) - obj->logicalRect.left, 0);
    obj->MoveY(static_cast<float>(at.y()) - obj->logicalRect.top, 0);
    obj->SetDevId(info.DevId);
    obj->SetName(QString::fromStdString(info.UserName));
    AddObject(obj);
    RefreshItems();
    return obj;
}

void Orvilla3Test1::AddDeviceAt(const DeviceInfo& info, const std::vector<int>& guiParams)
{
    if (info.DevId == -1 || HasDevId(info.DevId))
        return;
    const QPointF at = guiParams.size() == 4 ? ViewPositionOf(guiParams[0]) : QPointF(0, 0);
    RefreshDeviceTypes();
    const CustomDeviceData* type = FindDeviceType(info.DevName);
    if (!type)
        return;
    const CustomDeviceData record = *type;
    if (DCtrl* obj = AddDeviceObject(info, record, at)) {
        obj->SetGUIParameter(guiParams);
        obj->UpdateTip();
    }
}

void Orvilla3Test1::AddNewDeviceControlCB(QPoint p, int index)
{
    const QPointF at = canvas->PixelToMetres(p);
    if (index < 0 || index >= static_cast<int>(deviceTypes.size())) {
        LogAt(LOG_NOTE, "Orvilla3Test1::AddNewDeviceControlCB: ERR idx=" + std::to_string(index));
        return;
    }
    const CustomDeviceData type = deviceTypes[static_cast<std::size_t>(index)];
    if (!IsKnownControlType(type.ControlType))
        return;
    NewBar_Group entry;
    entry.typeId = type.DeviceTypeId;
    entry.typeName = type.TypeName;
    entry.devId = -1;
    if (callbacks.WhenAddEntry)
        callbacks.WhenAddEntry(entry);
    // The main window may have placed it already, as it does for a device
    // it adds offline.
    if (entry.devId != -1 && HasDevId(entry.devId)) {
        objects[static_cast<std::size_t>(FindByDevId(entry.devId))]->SetPos(at);
        return;
    }
    DeviceInfo info;
    info.DevId = entry.devId;
    info.Type = type.DeviceTypeId;
    info.DevName = type.TypeName;
    info.UserName = entry.name;
    if (DCtrl* obj = AddDeviceObject(info, type, at))
        obj->UpdateTip();
}

void Orvilla3Test1::RebuildGroups(QPoint p, const DeviceInfo& info)
{
    std::set<int> visited;
    RebuildGroupsFrom(p, info, visited);
}

void Orvilla3Test1::RebuildGroupsFrom(QPoint p, const DeviceInfo& info, std::set<int>& visited)
{
    // Related devices name each other: a device met before is not followed
    // again, whether or not it got an object.
    if (!visited.insert(info.DevId).second)
        return;
    const QPointF at = canvas->PixelToMetres(p);
    RefreshDeviceTypes();
    DCtrl* created = nullptr;
    if (const CustomDeviceData* type = FindDeviceType(info.DevName)) {
        const CustomDeviceData record = *type;
        created = AddDeviceObject(info, record, at);
        if (created)
            created->UpdateTip();
    }
    const QPointer<DCtrl> object(created);
    if (created) {
        _GROUP_COMMAND_PARAM ask;
        ask.id = info.DevId;
        const int hasTable = GroupCommand(6, ask);
        bool rebuild = false;
        if (hasTable != 0 && hasTable != -2) {
            if (WhenAskYesNo)
                rebuild = WhenAskYesNo(kGroupTablePrompt);
            else
                rebuild = QMessageBox::question(this, QString(), kGroupTablePrompt) == QMessageBox::Yes;
        }
        _GROUP_COMMAND_PARAM build;
        build.id = info.DevId;
        build.channel = rebuild ? 1 : 0;
        GroupCommand(4, build);
    }
    std::vector<int> related;
    if (SendCommand(3, info.DevId, &related) != 0 || related.empty())
        return;
    for (int id : related) {
        if (visited.count(id) || HasDevId(id))
            continue;
        DeviceInfo other;
        if (SendCommand(0, id, &other) != 0)
            continue;
        RebuildGroupsFrom(QPoint(0, 0), other, visited);
    }
    if (object)
        ArrangeChain(object, 0);
}

DCtrl* Orvilla3Test1::AddTextCtrl(QPointF at)
{
    if (const QString full = RoomFor(1); !full.isEmpty()) {
        Refuse(full);
        return nullptr;
    }
    auto* obj = new BeschriftungCtrl;
    obj->MoveX(static_cast<float>(at.x()), 3.0f);
    obj->MoveY(static_cast<float>(at.y()), 0.8f);
    obj->SetName("Static Text Ctrl");
    AddObject(obj);
    RefreshItems();
    return obj;
}

DCtrl* Orvilla3Test1::AddBitmapCtrl(QPointF at)
{
    if (const QString full = RoomFor(1); !full.isEmpty()) {
        Refuse(full);
        return nullptr;
    }
    auto* obj = new BildCtrl;
    obj->MoveX(static_cast<float>(at.x()), 0.5f);
    obj->MoveY(static_cast<float>(at.y()), 0.8f);
    obj->SetName("Bitmap Ctrl");
    AddObject(obj);
    RefreshItems();
    return obj;
}

DCtrl* Orvilla3Test1::AddPicture(const QImage& picture, QPointF at)
{
    if (picture.isNull())
        return nullptr;
    if (const QString full = RoomFor(1, picture.size()); !full.isEmpty()) {
        Refuse(full);
        return nullptr;
    }
    auto* obj = new BildCtrl(picture);
    obj->MoveX(static_cast<float>(at.x()), 0);
    obj->MoveY(static_cast<float>(at.y()), 0);
    AddObject(obj);
    RefreshItems();
    return obj;
}

int Orvilla3Test1::AddObjectListFile(const QString& path, QPointF at)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxObjectListFile)
        return -1;
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    // No DTD, no entities: the file is outside input.
    if (!doc.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()), pugi::parse_default & ~pugi::parse_doctype))
        return -1;
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "GUI-Objects")
        return -1;
    const std::size_t before = objects.size();
    if (ParseXML(root) < 0) {
        // Only the count refuses a view: nothing of it was added.
        Refuse(kViewFull.arg(MAX_VIEW_OBJECTS));
        return 0;
    }
    int added = 0;
    for (std::size_t i = before; i < objects.size(); ++i)
        if (DCtrl* obj = objects[i]) {
            obj->MoveX(static_cast<float>(at.x()), 0);
            obj->MoveY(static_cast<float>(at.y()), 0);
            obj->Updated();
            ++added;
        }
    RefreshItems();
    return added;
}

void Orvilla3Test1::Arrange(const DParentCtrl::Selection* list, int mode)
{
    if (!list || (mode != 1 && mode != 2))
        return;
    std::vector<DCtrl*> items;
    for (const QPointer<DCtrl>& p : *list)
        if (p)
            items.push_back(p);
    if (items.size() < 2)
        return;
    std::stable_sort(items.begin(), items.end(), [mode](const DCtrl* a, const DCtrl* b) {
        return mode == 1 ? a->logicalRect.left < b->logicalRect.left : a->logicalRect.top < b->logicalRect.top;
    });
    // Each object with what it shows around itself (its caption): side by
    // side the captions, often wider than a rack, must not run into the next
    // object's; one below the other the next caption sits above its object.
    const LogicalRect first = items[0]->Extent();
    float x = mode == 1 ? first.right : first.left;
    float y = mode == 1 ? items[0]->logicalRect.top : first.bottom;
    for (std::size_t i = 1; i < items.size(); ++i) {
        DCtrl* o = items[i];
        const LogicalRect e = o->Extent();
        const float dx = o->logicalRect.left - e.left, dy = o->logicalRect.top - e.top;
        if (mode == 1) {
            o->SetPos(QPointF(x + dx, y));
            x += e.Width();
        } else {
            o->SetPos(QPointF(x + dx, y + dy));
            y += e.Height();
        }
    }
    canvas->SyncGroupFrame();
    // The objects moved without a move of the user's: the pane would keep
    // their old places.
    ShowSelectionProperties(false);
    RefreshItems();
}

void Orvilla3Test1::ArrangeChain(DCtrl* object, int direction)
{
    if (!object)
        return;
    std::vector<int> related;
    SendCommand(3, object->GetDevId(), &related);
    float x = object->logicalRect.left, y = object->logicalRect.top;
    float w = object->logicalRect.Width(), h = object->logicalRect.Height();
    for (int id : related) {
        switch (direction) {
        case 0:
            y += h;
            break;
        case 1:
            y -= h;
            break;
        case 2:
            x += w;
            break;
        default:
            x -= w;
            break;
        }
        const int i = FindByDevId(id);
        if (i < 0 || i >= static_cast<int>(objects.size())) {
            w = h = 0;
            continue;
        }
        DCtrl* o = objects[static_cast<std::size_t>(i)];
        o->SetPos(QPointF(x, y));
        w = o->logicalRect.Width();
        h = o->logicalRect.Height();
    }
    canvas->SyncGroupFrame();
    ShowSelectionProperties(false);
    RefreshItems();
}

// ---- Toolbar and menus ----------------------------------------------------------------------------

void Orvilla3Test1::BuildToolbar()
{
    toolbar->clear();
    const int zoomImages[] = {MyImg2::Size1, MyImg2::Size2, MyImg2::Size3, MyImg2::Size4, MyImg2::Size5, MyImg2::Size6};
    for (std::size_t i = 0; i < ViewZoom::ToolbarLevels.size(); ++i) {
        const ViewZoom::Level level = ViewZoom::ToolbarLevels[i];
        QAction* a = toolbar->addAction(QIcon(QPixmap::fromImage(MyImg2::Get(zoomImages[i]))), level.text);
        a->setObjectName(QString("Zoom") + level.text);
        connect(a, &QAction::triggered, this, [this, level] { SetZoom(level.level); });
    }
    QAction* import = toolbar->addAction(QIcon(QPixmap::fromImage(MyImg2::Get(MyImg2::import_system))),
                                         "Import from System");
    connect(import, &QAction::triggered, this, [this] {
        if (callbacks.WhenRebuild)
            callbacks.WhenRebuild();
    });
    // The two menus are built when they open: the device types may have changed.
    auto menuEntry = [this](int image, const char* text, std::function<void(QMenu&)> fill) {
        auto* menu = new QMenu(text, toolbar);
        menu->setObjectName(QString(text) + "Menu");
        connect(menu, &QMenu::aboutToShow, this, [menu, fill] {
            menu->clear();
            fill(*menu);
            GiveMnemonics(*menu);
        });
        QAction* a = menu->menuAction();
        a->setIcon(QIcon(QPixmap::fromImage(MyImg2::Get(image))));
        toolbar->addAction(a);
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(a)))
            button->setPopupMode(QToolButton::InstantPopup);
    };
    menuEntry(MyImg2::ADD, "Add", [this](QMenu& m) { FillAddMenu(m, QPoint(0, 0)); });
    menuEntry(MyImg2::windows, "Windows", [this](QMenu& m) { FillWindowsMenu(m); });
}

QAction* Orvilla3Test1::ToolbarAction(const QString& text) const
{
    for (QAction* a : toolbar->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

void Orvilla3Test1::FillAddMenu(QMenu& menu, QPoint p)
{
    RefreshDeviceTypes();
    const QPointF at = canvas->PixelToMetres(p);
    auto addDevice = [this, p](QMenu& into, int index) {
        const CustomDeviceData& t = deviceTypes[static_cast<std::size_t>(index)];
        into.addAction(IconOf(t), LiteralMenuText(QString::fromStdString(t.TypeName)), this,
                       [this, p, index] { AddNewDeviceControlCB(p, index); });
    };
    QMenu* speakers = menu.addMenu("Add Speaker");
    for (int i = 0; i < static_cast<int>(deviceTypes.size()); ++i)
        if (deviceTypes[static_cast<std::size_t>(i)].ControlType == CustomDeviceData::T_SELFPOWERED)
            addDevice(*speakers, i);

    QMenu* byType = menu.addMenu("Add Speaker by type");
    speakerTypes.clear();
    categories.clear();
    series.clear();
    auto note = [](std::vector<std::string>& list, const std::string& v) {
        if (std::find(list.begin(), list.end(), v) == list.end())
            list.push_back(v);
    };
    for (const CustomDeviceData& t : deviceTypes) {
        note(speakerTypes, t.SpeakerTyp);
        note(categories, t.Category);
        note(series, t.Series);
    }
    const struct {
        const char* title;
        const std::vector<std::string>* values;
        std::string CustomDeviceData::*field;
    } groupings[] = {
        {"Add Devices by SpeakerType", &speakerTypes, &CustomDeviceData::SpeakerTyp},
        {"Add Devices by Categories", &categories, &CustomDeviceData::Category},
        {"Add Devices by Series", &series, &CustomDeviceData::Series},
    };
    for (const auto& g : groupings) {
        if (g.values->empty())
            continue;
        QMenu* sub = byType->addMenu(g.title);
        for (const std::string& value : *g.values) {
            QMenu* valueMenu =
                sub->addMenu(value.empty() ? QString(kNotSet) : LiteralMenuText(QString::fromStdString(value)));
            for (int i = 0; i < static_cast<int>(deviceTypes.size()); ++i)
                if (deviceTypes[static_cast<std::size_t>(i)].*(g.field) == value)
                    addDevice(*valueMenu, i);
        }
    }

    QMenu* amps = menu.addMenu("Add Controller/Amps");
    for (int i = 0; i < static_cast<int>(deviceTypes.size()); ++i) {
        const std::string& ct = deviceTypes[static_cast<std::size_t>(i)].ControlType;
        if (ct == CustomDeviceData::T_AMP || ct == CustomDeviceData::T_CONTROLLER)
            addDevice(*amps, i);
    }

    QMenu* groups = menu.addMenu("Add Group");
    groups->addAction("Add DefaultGroup", this, [this, at] { AddDefaultGroup(at, -1); });

    QMenu* primitives = menu.addMenu("Add Primitives");
    primitives->addAction("Add Text", this, [this, at] { AddTextCtrl(at); });
    primitives->addAction("Add Bitmap", this, [this, at] { AddBitmapCtrl(at); });

    ContextMenu(&menu, nullptr);
}

void Orvilla3Test1::ContextMenu(QMenu* menu, DCtrl* object)
{
    if (!menu)
        return;
    if (!menu->isEmpty())
        menu->addSeparator();
    menu->addAction("select all", this, [this] { SelectAll(1); });
    menu->addAction("select none", this, [this] { SelectAll(0); });
    menu->addAction("copy", this, [this] { CopyPaste(1); });
    menu->addAction("paste", this, [this] { CopyPaste(2); });
    menu->addAction("remove", this, [this] { RemoveSelectedAsked(); });
    if (object) {
        const QPointer<DCtrl> target(object);
        menu->addAction("device view", this, [this, target] {
            if (target && callbacks.WhenShowManager)
                callbacks.WhenShowManager(target->GetDevId(), target->GetTypeKeyword() == "GroupCtrl" ? 2 : 1);
        });
        QMenu* chain = menu->addMenu("rebuild hierarchi");
        const char* directions[] = {"Top => Down", "Bottom => Up", "Left => Right", "Right => Left"};
        for (int d = 0; d < 4; ++d)
            chain->addAction(directions[d], this, [this, target, d] {
                if (target)
                    ArrangeChain(target, d);
            });
        QMenu* deviceMenu = menu->addMenu("Device Menu");
        SendCommand(6, object->GetDevId(), deviceMenu);
    }
    int live = 0;
    for (const QPointer<DCtrl>& p : canvas->selection)
        live += p ? 1 : 0;
    if (live > 1) {
        menu->addAction("Arrange Horizontal", this, [this] {
            const DParentCtrl::Selection chosen = canvas->selection;
            Arrange(&chosen, 1);
        });
        menu->addAction("Arrange Vertical", this, [this] {
            const DParentCtrl::Selection chosen = canvas->selection;
            Arrange(&chosen, 2);
        });
    }
}

void Orvilla3Test1::FillWindowsMenu(QMenu& menu)
{
    RefreshDeviceTypes();
    QMenu* panes = menu.addMenu("Windows");
    for (QDockWidget* d : {itemsDock, propsDock, view3dDock})
        if (d)
            panes->addAction(d->toggleViewAction());
    ContextMenu(&menu, nullptr);
}

// ---- Events -------------------------------------------------------------------------------------------

void Orvilla3Test1::OnObjectEvent(DCtrl& object, int code)
{
    switch (code) {
    case DCtrl::EV_RESIZED:
        ShowSelectionProperties(false);
        return;
    case DCtrl::EV_MOVE_SELECTION:
        ShowSelectionProperties(true);
        return;
    case DCtrl::EV_MOVE:
        view3d->Redraw();
        ShowSelectionProperties(true);
        return;
    default:
        ShowSelectionProperties(false);
        if (object.GetTypeKeyword() == "GroupCtrl") {
            if (callbacks.WhenSelectGroup)
                callbacks.WhenSelectGroup(object.GetDevId(), false);
        } else if (callbacks.WhenSelectDevice) {
            callbacks.WhenSelectDevice(object.GetDevId(), false);
        }
    }
}

void Orvilla3Test1::OnSelectionChanged(const DParentCtrl::Selection* selection)
{
    propsWindow->SetObjects(selection);
    RefreshItems();
    if (!selection || !callbacks.WhenSelectDevice)
        return;
    int live = 0;
    DCtrl* one = nullptr;
    for (const QPointer<DCtrl>& p : *selection)
        if (p) {
            ++live;
            one = p;
        }
    callbacks.WhenSelectDevice(live == 1 ? one->GetDevId() : -1, true);
}

void Orvilla3Test1::OnSheetCommand(int operation, int argument, double value, void* data)
{
    // A sheet without size, or a grid without step, cannot be drawn.
    if (!PropertyRows::AcceptSheetValue(operation, value))
        return;
    auto resize = [this] { ApplyScale(canvas->scale); };
    switch (operation) {
    case 1:
        canvas->SetSheetSize(value, canvas->sheetHeight);
        resize();
        break;
    case 2:
        if (data)
            *static_cast<double*>(data) = canvas->sheetWidth;
        break;
    case 3:
        canvas->SetSheetSize(canvas->sheetWidth, value);
        resize();
        break;
    case 4:
        if (data)
            *static_cast<double*>(data) = canvas->sheetHeight;
        break;
    case 5:
        canvas->showGrid = argument != 0;
        canvas->update();
        break;
    case 6:
        if (data)
            *static_cast<int*>(data) = canvas->showGrid ? 1 : 0;
        break;
    case 7:
        if (data)
            canvas->gridColor = *static_cast<const QColor*>(data);
        canvas->update();
        break;
    case 8:
        if (data)
            *static_cast<QColor*>(data) = canvas->gridColor;
        break;
    case 9:
        if (data)
            canvas->backColor = *static_cast<const QColor*>(data);
        canvas->update();
        break;
    case 10:
        if (data)
            *static_cast<QColor*>(data) = canvas->backColor;
        break;
    case 11:
        canvas->gridX = static_cast<float>(value);
        canvas->update();
        break;
    case 12:
        if (data)
            *static_cast<float*>(data) = canvas->gridX;
        break;
    case 13:
        canvas->gridY = static_cast<float>(value);
        canvas->update();
        break;
    case 14:
        if (data)
            *static_cast<float*>(data) = canvas->gridY;
        break;
    case 17: {
        // After the current event: the merge dialog is modal.
        QPointer<Orvilla3Test1> self(this);
        QTimer::singleShot(0, this, [self, argument] {
            if (self && self->callbacks.WhenOpenMerger)
                self->callbacks.WhenOpenMerger(argument);
        });
        break;
    }
    case 18:
        SendCommand(5, argument, nullptr);
        break;
    default:
        break;
    }
}

// ---- Drops ------------------------------------------------------------------------------------------

bool Orvilla3Test1::DragAndDrop(QPoint p, const QMimeData& clip, bool fromThisProcess)
{
    // Devices and groups travel as ids of this program: from elsewhere they
    // would name whatever has that id here.
    if (fromThisProcess) {
        std::vector<int> present;
        for (const QPointer<DCtrl>& o : objects)
            if (o)
                present.push_back(o->GetDevId());
        if (callbacks.WhenAcceptDevice) {
            DeviceInfo info;
            int kind = 0;
            callbacks.WhenAcceptDevice(present, clip, info, kind);
            if (kind > 0) {
                if (HasDevId(info.DevId))
                    return false;
                RebuildGroups(p, info);
                return true;
            }
        }
        if (callbacks.WhenAcceptGroup) {
            GroupInfo group;
            int kind = 0;
            callbacks.WhenAcceptGroup(present, clip, group, kind);
            if (kind > 0) {
                // A group the sheet shows already: its object (with its
                // screen) goes where the user dropped the group, selected.
                if (std::find(present.begin(), present.end(), group.groupid) != present.end()) {
                    DCtrl* shown = FindObjectByDevId(group.groupid);
                    if (!shown)
                        return false;
                    shown->SetPos(canvas->PixelToMetres(p));
                    const DParentCtrl::Selection one{shown};
                    canvas->SelectObjects(&one);
                    view3d->Redraw();
                    return true;
                }
                if (kind != 1 && kind != 2 && kind != 4)
                    return false;
                OnConnCtrl(p, group, kind);
                if (DCtrl* made = FindObjectByDevId(group.groupid)) {
                    const DParentCtrl::Selection one{made};
                    canvas->SelectObjects(&one);
                }
                return true;
            }
        }
    }
    const QPointF at = canvas->PixelToMetres(p);
    if (clip.hasFormat(AmpCtrl::DragFormat)) {
        // An amplifier or controller object dragged with Ctrl or Alt. One
        // that is already on this sheet stays where it is (its own drag is
        // no move); one from elsewhere joins the sheet at the point. The
        // data names an object of this process, or none.
        DCtrl* dragged = FindObjectByDevId(AmpCtrl::DraggedDevice(clip));
        if (!dragged || dragged->parentWidget() == canvas)
            return false;
        canvas->Add(*dragged);
        dragged->SetPos(at);
        dragged->show();
        FindOrAddCtrl(objects, dragged);
        RefreshItems();
        return true;
    }
    if (clip.hasImage()) {
        const QImage img = qvariant_cast<QImage>(clip.imageData());
        const long long pixels = static_cast<long long>(img.width()) * img.height();
        if (!img.isNull() && pixels <= PictureCodec::MaxPixels)
            return AddPicture(img, at) != nullptr;
    }
    if (clip.hasUrls()) {
        const QList<QUrl> urls = clip.urls();
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return false;
        const QString path = urls.first().toLocalFile();
        if (const std::optional<QImage> img = PictureCodec::LoadFile(path)) {
            if (auto* obj = qobject_cast<BildCtrl*>(AddPicture(*img, at))) {
                obj->filename = path;
                return true;
            }
            return false;
        }
        return AddObjectListFile(path, at) > 0;
    }
    return false;
}
