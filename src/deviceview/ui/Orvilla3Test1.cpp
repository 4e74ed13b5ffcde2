#include "deviceview/ui/Orvilla3Test1.h"

#include "deviceview/ViewScale.h"
#include "deviceview/ViewZoom.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/PictureCodec.h"
#include "deviceview/ui/PropertiesWindow.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "system/GroupCommandParam.h"

#include <QCursor>
#include <QDockWidget>
#include <QMenu>
#include <QMessageBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStringList>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace {

Orvilla3Test1* g_editor = nullptr;

constexpr int DesignWidth = 856;
constexpr int DesignHeight = 604;
constexpr int PaneMinWidth = 250;
constexpr int PaneMinHeight = 200;
constexpr int InfoFieldWidth = 150;

} // namespace

Orvilla3Test1* Orvilla3Test1::GetInstance()
{
    return g_editor;
}

Orvilla3Test1::Orvilla3Test1(CDispatchBase* dispatch_, QWidget* parent)
    : QMainWindow(parent), CDispatchObject<int>(this), CDispatchObject<char>(this), CDispatchObject<float>(this),
      dispatch(dispatch_)
{
    g_editor = this;
    setObjectName("DeviceViewEditor");
    setWindowTitle("ZYR Orvilla V3 PreDemo");
    // Nested in a dock pane: its own panes dock inside it.
    setWindowFlags(Qt::Widget);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    canvas = new DParentCtrl;
    canvas->setObjectName("DeviceViewCanvas");
    canvas->resize(DesignWidth, DesignHeight);
    scroller = new AutoScrollerZy;
    scroller->setObjectName("DeviceViewScroller");
    scroller->SetPane(canvas);

    toolbar = new QToolBar("Device View", this);
    toolbar->setObjectName("DeviceViewToolbar");
    toolbar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, toolbar);

    statusBar_ = new QStatusBar;
    statusBar_->setObjectName("DeviceViewStatus");
    infoField = new QLabel;
    infoField->setObjectName("ModeField");
    infoField->setFixedWidth(InfoFieldWidth);
    infoField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar_->addPermanentWidget(infoField);
    setStatusBar(statusBar_);

    canvas->SetSheetSize(SheetMetres, SheetMetres);
    canvas->WhenObjectEvent = [this](DCtrl& o, int code, std::uint32_t, QPoint) { OnObjectEvent(o, code); };
    canvas->WhenSelection = [this](const DParentCtrl::Selection* sel) { OnSelectionChanged(sel); };
    canvas->WhenRightClick = [this](QPoint p) {
        QMenu* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        FillAddMenu(*menu, p);
        menu->popup(QCursor::pos());
    };
    canvas->WhenContextMenu = [this](QMenu* menu, DCtrl* object) { ContextMenu(menu, object); };
    canvas->WhenModeChanged = [this] { OnModeChanged(); };
    canvas->WhenDrop = [this](QPoint p, const QMimeData* clip, bool fromThisProcess) {
        return clip && DragAndDrop(p, *clip, fromThisProcess);
    };

    setCentralWidget(scroller);
    scroller->WhenSize = [this](QSize s) { UpdateZoomFloor(s.width(), s.height()); };

    itemsGrid = new QTableWidget(0, 4);
    itemsGrid->setObjectName("ItemsGrid");
    itemsGrid->setHorizontalHeaderLabels({"Index", "ctrl", "Type", "Name"});
    itemsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    itemsGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    itemsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    itemsGrid->verticalHeader()->hide();
    // The narrow pane shows every column: the number, the control and the
    // type as wide as they are, the name in the rest.
    for (int c = 0; c < 3; ++c)
        itemsGrid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    itemsGrid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    connect(itemsGrid, &QTableWidget::itemSelectionChanged, this, [this] { OnItemsSelect(); });
    propsWindow = new PropertiesWindow;
    propsWindow->WhenSheet = [this](int op, int arg, double value, void* data) {
        OnSheetCommand(op, arg, value, data);
    };
    view3d = new C3DView;

    BuildToolbar();
    SetZoom(1.0);
    view3d->WhenDrawObjects = [this] { Draw3D(); };

    // The wheel zooms only over the sheet: a filter on the canvas, not on the
    // whole program.
    canvas->installEventFilter(this);

    // A shortcut acts only while the widget that holds it is visible: the
    // window the editor is docked in holds them, so they act also while the
    // editor's pane is tabbed behind another one.
    QWidget* holder = parent ? parent->window() : this;
    for (int i = 0; i < 6; ++i) {
        auto* s = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_F1 + i)), holder);
        s->setContext(Qt::ApplicationShortcut);
        const double level = ShortcutZooms[i];
        connect(s, &QShortcut::activated, this, [this, level] { SetZoom(level); });
        zoomShortcuts.push_back(s);
    }
    objectKinds.RegisterFreeObjects();
    OnModeChanged();
    DockInit();
}

Orvilla3Test1::~Orvilla3Test1()
{
    canvas->removeEventFilter(this);
    // The canvas reports nothing more to a half-destroyed editor.
    canvas->WhenSelection = nullptr;
    canvas->WhenObjectEvent = nullptr;
    disconnect(itemsGrid, nullptr, this, nullptr);
    // Held by the window, they would outlive the editor.
    for (const QPointer<QShortcut>& s : zoomShortcuts)
        if (s && s->parent() != this)
            delete s.data();
    zoomShortcuts.clear();
    // Objects go first: their destruction may still reach the canvas.
    for (QPointer<DCtrl>& p : objects)
        if (p)
            delete p.data();
    objects.clear();
    clipboard.clear();
    // Not placed where the display has no OpenGL.
    if (!view3d->parent())
        delete view3d;
    if (g_editor == this)
        g_editor = nullptr;
}

void Orvilla3Test1::DockInit()
{
    if (dockInitDone)
        return;
    dockInitDone = true;
    auto pane = [this](QWidget* content, const char* title, const char* name) {
        auto* d = new QDockWidget(tr(title), this);
        // The saved arrangement finds the panes by these names.
        d->setObjectName(name);
        content->setMinimumSize(PaneMinWidth, PaneMinHeight);
        d->setWidget(content);
        return d;
    };
    itemsDock = pane(itemsGrid, "Items", "Items");
    propsDock = pane(propsWindow, "Properties", "Properties");
    QWidget* view3dContent = view3d;
    // Decided without loading OpenGL: the program pays for it only once the
    // user brings the 3D view forward.
    if (!C3DView::PlatformMayDraw()) {
        view3dContent = C3DView::UnavailableNote();
        LogAt(LOG_INFO, "Orvilla3Test1::DockInit: no OpenGL on this display, the 3D view is not shown");
    }
    view3dDock = pane(view3dContent, "3D View", "View3D");
    addDockWidget(Qt::RightDockWidgetArea, itemsDock);
    addDockWidget(Qt::LeftDockWidgetArea, propsDock);
    tabifyDockWidget(itemsDock, view3dDock);
    itemsDock->raise();
    initialState = saveState(DockStateVersion);
}

QByteArray Orvilla3Test1::SaveDockState() const
{
    return saveState(DockStateVersion);
}

bool Orvilla3Test1::RestoreDockState(const QByteArray& state)
{
    return restoreState(state, DockStateVersion);
}

void Orvilla3Test1::ApplyScale(float scale)
{
    SetViewScale(scale);
    canvas->SetScale(scale);
    const ViewZoom::CanvasSize size = ViewZoom::CanvasPixels(canvas->sheetWidth, canvas->sheetHeight, scale);
    canvas->resize(size.width, size.height);
    scroller->SyncPaneSize();
}

void Orvilla3Test1::SetZoom(double level)
{
    zoomLevel = level;
    ApplyScale(ViewZoom::ScaleOf(level, fitFloor));
    RefreshItems();
}

void Orvilla3Test1::UpdateZoomFloor(int width, int height)
{
    fitFloor = ViewZoom::FitFloor(width, height, canvas->sheetWidth, canvas->sheetHeight, fitFloor);
}

void Orvilla3Test1::ZoomWheel(int delta)
{
    if (wheelZoom <= 0)
        wheelZoom = canvas->scale;
    wheelZoom = ViewZoom::WheelStep(wheelZoom, delta, fitFloor);
    ApplyScale(wheelZoom);
}

bool Orvilla3Test1::eventFilter(QObject* watched, QEvent* e)
{
    // The event goes on to the scroll area as well: the wheel also scrolls.
    if (watched == canvas && e->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (delta != 0)
            ZoomWheel(delta);
    }
    return QMainWindow::eventFilter(watched, e);
}

void Orvilla3Test1::Draw3D()
{
    for (const QPointer<DCtrl>& p : objects)
        if (p)
            p->Paint3D();
}

void Orvilla3Test1::OnModeChanged()
{
    infoField->setText(canvas->GetMode() == 1 ? "grouping" : "normal");
    propsWindow->groupingMode = canvas->GetMode() == 1;
    // The group channel rows come and go with the mode.
    ShowSelectionProperties(false);
}

void Orvilla3Test1::ShowSelectionProperties(bool later)
{
    if (!later) {
        propsWindow->SetObjects(&canvas->selection);
        return;
    }
    if (propertiesPending)
        return;
    propertiesPending = true;
    QTimer::singleShot(0, this, [this] {
        propertiesPending = false;
        propsWindow->SetObjects(&canvas->selection);
    });
}

int Orvilla3Test1::SendCommand(int command, int devId, void* data)
{
    int result = -2;
    if (callbacks.WhenCommand)
        callbacks.WhenCommand(command, devId, data, &result);
    return result;
}

void Orvilla3Test1::SendGroupValue(const DUID& id, const ChangeGroupValueHelper& change, int arg)
{
    if (callbacks.WhenGroupValue)
        callbacks.WhenGroupValue(id, change, arg);
}

int Orvilla3Test1::GroupCommand(int command, _GROUP_COMMAND_PARAM& param)
{
    param.result = -2;
    if (callbacks.WhenGroupCommand)
        callbacks.WhenGroupCommand(command, param);
    return param.result;
}

int Orvilla3Test1::AddToGroup(int devId, const _GroupInfoGui& record, int mode)
{
    return ChannelGroupCommand(0, devId, record, mode);
}

int Orvilla3Test1::RemoveFromGroup(int devId, const _GroupInfoGui& record, int channel)
{
    return ChannelGroupCommand(1, devId, record, channel);
}

int Orvilla3Test1::ChannelGroupCommand(int command, int devId, const _GroupInfoGui& record, int channel)
{
    Orvilla3Test1* e = GetInstance();
    if (!e)
        return -1;
    _GROUP_COMMAND_PARAM p;
    p.id = devId;
    p.info = record;
    p.channel = channel;
    return e->GroupCommand(command, p);
}

int Orvilla3Test1::RenameGroup(int groupId, const _GroupInfoGui& record, const std::string& name)
{
    Orvilla3Test1* e = GetInstance();
    if (!e)
        return -1;
    _GROUP_COMMAND_PARAM p;
    p.id = groupId;
    p.info = record;
    p.name = name;
    e->GroupCommand(3, p);
    return 0;
}

int Orvilla3Test1::ClearDeviceGroups(int devId)
{
    Orvilla3Test1* e = GetInstance();
    if (!e)
        return -1;
    _GROUP_COMMAND_PARAM p;
    p.id = devId;
    return e->GroupCommand(5, p);
}

int Orvilla3Test1::CheckGrouping(int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states)
{
    Orvilla3Test1* e = GetInstance();
    if (!e)
        return -1;
    states.clear();
    if (e->callbacks.WhenCheckGrouping)
        e->callbacks.WhenCheckGrouping(devId, record, states);
    return states.empty() ? -2 : 0;
}

int Orvilla3Test1::FindCtrl(const ObjectList& list, const DCtrl* object)
{
    if (!object)
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].data() == object)
            return static_cast<int>(i);
    return -1;
}

int Orvilla3Test1::FindOrAddCtrl(ObjectList& list, DCtrl* object)
{
    if (!object)
        return -1;
    const int i = FindCtrl(list, object);
    if (i >= 0)
        return i;
    list.emplace_back(object);
    return static_cast<int>(list.size()) - 1;
}

int Orvilla3Test1::SetDispatcher(CDispatchBase* dispatcher)
{
    if (!IsGuiThread()) {
        LogAt(LOG_WARNING, "Orvilla3Test1::SetDispatcher: ERROR not on the GUI thread");
        return -1;
    }
    return CDispatchObject0::SetDispatcher(dispatcher);
}

void Orvilla3Test1::OnDispatch(uint32_t, ObjectT<int>&, uint32_t) {}
void Orvilla3Test1::OnDispatch(uint32_t, ObjectT<char>&, uint32_t) {}
void Orvilla3Test1::OnDispatch(uint32_t, ObjectT<float>&, uint32_t) {}

// ---- The stored view ------------------------------------------------------------------------------

std::string Orvilla3Test1::ToXml() const
{
    std::string content;
    bool first = true;
    for (const QPointer<DCtrl>& p : objects) {
        // Device and group objects travel with their devices and groups.
        const std::string element = p ? p->ToXml() : std::string();
        if (element.empty())
            continue;
        if (!first)
            content += "\n";
        first = false;
        content += element;
    }
    return "<GUI-Objects>" + content + "</GUI-Objects>";
}

int Orvilla3Test1::ParseXML(const pugi::xml_node& guiObjects)
{
    // Counted first: past the room the view has left nothing is made.
    std::size_t count = 0;
    for (const pugi::xml_node child : guiObjects.children())
        count += child.type() == pugi::node_element ? 1 : 0;
    const int stored = StoredObjectCount();
    if (static_cast<std::size_t>(stored) + count > static_cast<std::size_t>(MAX_VIEW_OBJECTS)) {
        LogAt(LOG_WARNING, "Orvilla3Test1::ParseXML: " + std::to_string(count) + " objects beside " +
                               std::to_string(stored) + ", more than the view holds (" +
                               std::to_string(MAX_VIEW_OBJECTS) + "): none read");
        return -1;
    }
    // The pictures read share what the view's own pictures leave: the same
    // bound the editor holds a user to, whatever the text looks like.
    PictureCodec::PixelBudget budget(std::max(0LL, PictureCodec::ViewPixels - PicturePixels()));
    objectKinds.SetPixelBudget(&budget);
    // The loaders never see the budget after this read, however it ends.
    struct BudgetEnd {
        ViewObjectKinds& kinds;
        ~BudgetEnd() { kinds.SetPixelBudget(nullptr); }
    } budgetEnd{objectKinds};
    QStringList refused;
    for (const pugi::xml_node child : guiObjects.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const ViewObjectKinds::Loader* load = objectKinds.Find(child.name());
        if (!load) {
            LogAt(LOG_NOTE, std::string("Orvilla3Test1::ParseXML: skipping unknown tag '") + child.name() + "'");
            continue;
        }
        std::unique_ptr<DCtrl> obj = (*load)(child);
        if (!obj)
            continue;
        if (const auto* picture = qobject_cast<const BildCtrl*>(obj.get()); picture && !picture->PictureError().isEmpty()) {
            LogAt(LOG_WARNING, "Orvilla3Test1::ParseXML: picture '" + picture->GetName().toStdString() +
                                   "' not shown: " + picture->PictureError().toStdString());
            refused << "'" + picture->GetName() + "'";
        }
        // Made just now, so in no list yet: appended without a search, which
        // would make reading a long view quadratic.
        objects.emplace_back(obj.get());
        PlaceObject(obj.release());
    }
    if (!refused.isEmpty())
        statusBar_->showMessage("Pictures not shown: " + refused.join(", "));
    RefreshItems();
    return 0;
}

int Orvilla3Test1::StoredObjectCount() const
{
    int n = 0;
    for (const QPointer<DCtrl>& p : objects)
        n += p && p->GetDevId() == -1 ? 1 : 0;
    return n;
}

long long Orvilla3Test1::PicturePixels(const DCtrl* except) const
{
    long long pixels = 0;
    for (const QPointer<DCtrl>& p : objects)
        if (const auto* picture = qobject_cast<const BildCtrl*>(p.data()); picture && picture != except)
            pixels += static_cast<long long>(picture->picture.width()) * picture->picture.height();
    return pixels;
}

QString Orvilla3Test1::RoomFor(int more, QSize picture, const DCtrl* replacing) const
{
    if (more > 0 && StoredObjectCount() + more > MAX_VIEW_OBJECTS)
        return kViewFull.arg(MAX_VIEW_OBJECTS);
    const long long pixels = picture.isValid() ? static_cast<long long>(picture.width()) * picture.height() : 0;
    if (pixels > 0) {
        const long long left = std::max(0LL, PictureCodec::ViewPixels - PicturePixels(replacing));
        if (pixels > left)
            return kPicturesFull.arg(picture.width()).arg(picture.height()).arg(PictureCodec::ViewPixels).arg(left);
    }
    return {};
}

QString Orvilla3Test1::PictureRoom(const DCtrl* replacing, QSize picture)
{
    const Orvilla3Test1* editor = GetInstance();
    return editor ? editor->RoomFor(0, picture, replacing) : QString();
}

std::string Orvilla3Test1::StoreRefusal() const
{
    // Only a way of adding that forgot the bounds gets here; the reader
    // would refuse the file, so it is not written.
    if (const int n = StoredObjectCount(); n > MAX_VIEW_OBJECTS)
        return "The device view holds " + std::to_string(n) + " objects, more than a system file keeps (" +
               std::to_string(MAX_VIEW_OBJECTS) + ").";
    if (const long long pixels = PicturePixels(); pixels > PictureCodec::ViewPixels)
        return "The pictures of the device view hold " + std::to_string(pixels) +
               " pixels, more than a system file keeps (" + std::to_string(PictureCodec::ViewPixels) + ").";
    for (const QPointer<DCtrl>& p : objects)
        if (const auto* picture = qobject_cast<const BildCtrl*>(p.data());
            picture && picture->StoredTextSize() > PictureCodec::MaxEncodedLength)
            return "The picture '" + picture->GetName().toStdString() + "' needs more room in a system file than " +
                   "one picture may take (" + std::to_string(PictureCodec::MaxEncodedLength) + " bytes).";
    return {};
}

void Orvilla3Test1::Refuse(const QString& text)
{
    LogAt(LOG_NOTE, "Orvilla3Test1: " + text.toStdString());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Device View"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void Orvilla3Test1::AddObject(DCtrl* object)
{
    if (!object)
        return;
    FindOrAddCtrl(objects, object);
    PlaceObject(object);
}

void Orvilla3Test1::PlaceObject(DCtrl* object)
{
    canvas->Add(*object);
    // The object and what it hosts take the current scale.
    object->SetScale(canvas->scale);
    object->Updated();
    object->UpdateTip();
    view3d->Redraw();
}
