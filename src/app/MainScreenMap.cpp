#include "app/MainScreenMap.h"

#include "guiobjects/CIIRDiagramObj.h"
#include "guiobjects/CTabControlObj.h"
#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/LogPos.h"
#include "model/ObjectKey.h"
#include "model/ObjectList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <set>

namespace {

// The IIR diagrams of a group's screen, found afresh on every call: the
// screen may have been rebuilt since the group handler last asked.
class FactoryGroupScreen : public GroupScreen {
public:
    explicit FactoryGroupScreen(CFactory& screen) : screen_(&screen) {}
    std::vector<GroupBandDiagram*> GetIIRDiagrams(int cls) override
    {
        std::vector<GroupBandDiagram*> out;
        if (!screen_)
            return out;
        for (const auto& [key, o] : screen_->objects)
            if (auto* d = dynamic_cast<CIIRDiagramObj*>(o.get()); d && d->init.id == cls)
                out.push_back(&d->GroupBands());
        return out;
    }

private:
    QPointer<CFactory> screen_;
};

// A page that shows a screen it does not own: when the page goes, the
// screen is taken out of it first, so the screen map stays its one owner.
class ScreenPage : public QScrollArea {
public:
    // seen: asked whenever the page has come to be seen (see QueueSeen);
    // settled: asked after the page has left sight or come to be seen, once
    // what the window had to draw then is drawn (see QueueSettled).
    explicit ScreenPage(CFactory& screen, std::function<void()> seen = {}, std::function<void()> settled = {})
        : seen_(std::move(seen)), settled_(std::move(settled))
    {
        setObjectName("ScreenPage");
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWidget(&screen);
        screen.show();
    }
    ~ScreenPage() override
    {
        if (widget())
            takeWidget();
    }

    // The notice across the page's top while its device is offline; the
    // screen moves down below it rather than under it.
    void SetOffline(bool offline)
    {
        if (offline && !notice_) {
            notice_ = new QLabel(MainScreenMap::kOfflineNotice, this);
            notice_->setObjectName("OfflineNotice");
            notice_->setTextFormat(Qt::PlainText);
            notice_->setWordWrap(true);
            notice_->setAutoFillBackground(true);
            // Dark text on a pale amber fill: the pair reads on any skin.
            notice_->setStyleSheet("QLabel { background: rgb(255, 236, 179); color: rgb(60, 40, 0); padding: 4px; }");
        }
        if (!notice_)
            return;
        notice_->setVisible(offline);
        PlaceNotice();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QScrollArea::resizeEvent(e);
        PlaceNotice();
    }
    void showEvent(QShowEvent* e) override
    {
        QScrollArea::showEvent(e);
        QueueSeen();
    }
    void hideEvent(QHideEvent* e) override
    {
        QScrollArea::hideEvent(e);
        QueueSettled();
    }
    void changeEvent(QEvent* e) override
    {
        QScrollArea::changeEvent(e);
        if (e->type() == QEvent::EnabledChange && isEnabled())
            QueueSeen();
    }
    bool event(QEvent* e) override
    {
        // A modal window's opening and closing is told to every control of
        // the window, one by one; a page not shown has nothing to show of
        // it, and with many devices its controls made each message box
        // slow to open and to close.
        if ((e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked) && !isVisible())
            return true;
        if (e->type() == SettledEventType()) {
            settledQueued_ = false;
            if (settled_)
                settled_();
            return true;
        }
        if (e->type() != SeenEventType())
            return QScrollArea::event(e);
        seenQueued_ = false;
        if (seen_ && isVisible() && isEnabled()) {
            seen_();
            QueueSettled();
        }
        return true;
    }

private:
    static QEvent::Type SeenEventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    static QEvent::Type SettledEventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    // Asked behind the window's repaint, which is posted at the same low
    // priority when the page is shown or hidden: the page the user brought
    // forward is drawn before the pages that left sight are taken down (and
    // never while its hiding runs: what it hides may not go inside it).
    void QueueSettled()
    {
        if (!settled_ || settledQueued_)
            return;
        settledQueued_ = true;
        QCoreApplication::postEvent(this, new QEvent(SettledEventType()), Qt::LowEventPriority);
    }

    // The page is seen when it is shown in a window that takes input, and
    // still is once the events of its showing have run: pages brought
    // forward one after another while devices are being added (the window
    // taking no input meanwhile) are not. Asked ahead of the window's
    // repaint, so a page the user brings forward is drawn built, not empty.
    void QueueSeen()
    {
        if (!seen_ || seenQueued_)
            return;
        seenQueued_ = true;
        QCoreApplication::postEvent(this, new QEvent(SeenEventType()), Qt::HighEventPriority);
    }

    void PlaceNotice()
    {
        const bool shown = notice_ && !notice_->isHidden();
        const int h = shown ? notice_->heightForWidth(width()) : 0;
        if (shown) {
            notice_->setGeometry(0, 0, width(), h);
            notice_->raise();
        }
        if (viewportMargins().top() != h)
            setViewportMargins(0, h, 0, 0);
    }

    QLabel* notice_ = nullptr;
    std::function<void()> seen_;
    std::function<void()> settled_;
    bool seenQueued_ = false;
    bool settledQueued_ = false;
};

// Takes the area's screen out of it, leaving the screen hidden and unowned
// by the area.
void ReleaseArea(QScrollArea& area)
{
    if (area.widget())
        area.takeWidget();
}

} // namespace

MainScreenMap::MainScreenMap(DeviceControlMap& deviceViews, DeviceControlMap& monitorViews,
                             DeviceTemplate deviceTemplate, GroupTemplate groupTemplate)
    : deviceViews_(deviceViews), monitorViews_(monitorViews), deviceTemplate_(std::move(deviceTemplate)),
      groupTemplate_(std::move(groupTemplate))
{
}

MainScreenMap::~MainScreenMap()
{
    if (groupArea_)
        ReleaseArea(*groupArea_);
}

CFactory* MainScreenMap::FindScreen(int id, int which) const
{
    for (auto& [key, screen] : Map(which).screens)
        if (key == id)
            return screen.get();
    return nullptr;
}

CFactory* MainScreenMap::GetScreen(int id, int which)
{
    if (CFactory* s = FindScreen(id, which))
        return s;
    DeviceControlMap& map = Map(which);
    auto screen = std::make_unique<CFactory>();
    screen->SetDispatcher(map.dispatcher);
    screen->setObjectName(which == 0 ? "DeviceScreen" : "MonitorScreen");
    CFactory* made = screen.get();
    map.screens.emplace_back(id, std::move(screen));
    return made;
}

bool MainScreenMap::Fill(int id, int which, const CFactory* tmpl)
{
    CFactory* screen = GetScreen(id, which);
    screen->Clear();
    if (tmpl)
        screen->CopyFrom(*tmpl);
    screen->RetargetDevice(static_cast<uint32_t>(id));
    FitToObjects(*screen);
    return tmpl != nullptr;
}

bool MainScreenMap::BuildScreen(int devId, int which, const std::string& productName, int typeId)
{
    const CFactory* tmpl = deviceTemplate_ ? deviceTemplate_(productName, which, typeId) : nullptr;
    CFactory* screen = GetScreen(devId, which);
    // A device added again under its id shows its new type from now on.
    screen->Clear();
    screen->setMinimumSize(0, 0);
    pending_[{devId, which}] = PendingScreen{productName, typeId};
    made_[{devId, which}] = PendingScreen{productName, typeId};
    views_.erase({devId, which});
    if (screen->isVisible() && screen->isEnabled())
        BuildPending(devId, which);
    return tmpl != nullptr;
}

void MainScreenMap::BuildPending(int id, int which)
{
    const auto it = pending_.find({id, which});
    if (it == pending_.end())
        return;
    const PendingScreen wanted = std::move(it->second);
    pending_.erase(it);
    // Looked up now: the installation may have been loaded again since the
    // device was added, and its templates with it.
    const CFactory* tmpl = deviceTemplate_ ? deviceTemplate_(wanted.productName, which, wanted.typeId) : nullptr;
    CFactory* screen = GetScreen(id, which);
    const float zoom = screen->GetZoomScale();
    // Filled out of sight and shown whole: a control added to a screen on
    // display is shown there and then, and each asks the display server
    // where the pointer is (a round trip) and tells the accessibility tree;
    // shown with their screen, they are shown in one pass.
    const bool onDisplay = screen->isVisible();
    if (onDisplay)
        screen->hide();
    Fill(id, which, tmpl);
    if (zoom != 1.0f) {
        screen->Zoom(zoom, zoom);
        FitToObjects(*screen);
    }
    if (offline_.count(id))
        HideLiveValues(id, *screen, objectSource_ ? objectSource_(id) : nullptr);
    if (builtSink_)
        builtSink_(id);
    if (onDisplay)
        screen->show();
    RestoreView({id, which}, *screen);
}

void MainScreenMap::Seen(int id, int which)
{
    const Key key{id, which};
    if (!made_.count(key))
        return;
    recent_.erase(std::remove(recent_.begin(), recent_.end(), key), recent_.end());
    recent_.insert(recent_.begin(), key);
}

void MainScreenMap::ReleaseUnseen(int which)
{
    const int kept = which == 0 ? kKeptPages : kKeptMonitors;
    int seen = 0;
    std::vector<Key> released;
    for (const Key& key : recent_) {
        if (key.second != which)
            continue;
        if (++seen > kept && Release(key.first, key.second))
            released.push_back(key);
    }
    for (const Key& key : released)
        recent_.erase(std::remove(recent_.begin(), recent_.end(), key), recent_.end());
    if (released.empty() || trimQueued_)
        return;
    // The allocator keeps what a released screen gave back as its own, and
    // resident: handed back to the system once the releases of a moment are done.
    trimQueued_ = true;
    std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(kTrimDelayMs, [this, alive] {
        if (!alive.lock())
            return;
        trimQueued_ = false;
        malloc_trim(0);
    });
}

bool MainScreenMap::Release(int id, int which)
{
    const Key key{id, which};
    const auto made = made_.find(key);
    CFactory* screen = FindScreen(id, which);
    if (made == made_.end() || !screen || IsPending(id, which) || screen->isVisible())
        return false;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && screen->isAncestorOf(focus))
        return false;
    for (const QLineEdit* edit : screen->findChildren<QLineEdit*>())
        if (edit->isModified())
            return false;
    ViewState view;
    if (auto* page =
            qobject_cast<QScrollArea*>(screen->parentWidget() ? screen->parentWidget()->parentWidget() : nullptr)) {
        view.x = page->horizontalScrollBar()->value();
        view.y = page->verticalScrollBar()->value();
    }
    // The control the page gives its focus back to when it is shown again.
    if (const QWidget* last = screen->focusWidget()) {
        int i = 0;
        for (const auto& [k, o] : screen->GetObjects()) {
            const QWidget* ctrl = o ? o->GetCtrl() : nullptr;
            if (ctrl && (ctrl == last || ctrl->isAncestorOf(last))) {
                view.focusObject = i;
                view.focusName = o->GetInit().name;
                if (ctrl != last)
                    view.focusPart = static_cast<int>(ctrl->findChildren<QWidget*>().indexOf(last));
                break;
            }
            ++i;
        }
    }
    int place = 0;
    for (const auto& [k, o] : screen->GetObjects()) {
        if (auto* tabs = o && o->GetInit().id == 0 ? dynamic_cast<TabBarCtrl*>(o->GetCtrl()) : nullptr)
            view.tabPages.emplace_back(place, tabs->GetCursor());
        ++place;
    }
    views_[key] = view;
    screen->Clear();
    screen->setMinimumSize(0, 0);
    pending_[key] = made->second;
    if (const auto hidden = hiddenLive_.find(id); hidden != hiddenLive_.end())
        hidden->second.erase(std::remove(hidden->second.begin(), hidden->second.end(), nullptr), hidden->second.end());
    return true;
}

void MainScreenMap::RestoreView(const Key& key, CFactory& screen)
{
    const auto it = views_.find(key);
    if (it == views_.end())
        return;
    const ViewState view = it->second;
    views_.erase(it);
    auto* page = qobject_cast<QScrollArea*>(screen.parentWidget() ? screen.parentWidget()->parentWidget() : nullptr);
    if (page) {
        // The page takes the screen's new size now, not at its next layout,
        // so the scroll bars have their range when they are set.
        screen.resize(screen.size().expandedTo(screen.minimumSize()));
        page->horizontalScrollBar()->setValue(view.x);
        page->verticalScrollBar()->setValue(view.y);
    }
    const auto& objects = screen.GetObjects();
    for (const auto& [place, index] : view.tabPages)
        if (place < static_cast<int>(objects.size()) && objects[static_cast<size_t>(place)].second)
            if (auto* tabs = dynamic_cast<TabBarCtrl*>(objects[static_cast<size_t>(place)].second->GetCtrl()))
                tabs->SetCursor(index);
    if (view.focusObject < 0 || view.focusObject >= static_cast<int>(screen.GetObjects().size()))
        return;
    const auto& object = screen.GetObjects()[static_cast<size_t>(view.focusObject)].second;
    QWidget* ctrl = object && object->GetInit().name == view.focusName ? object->GetCtrl() : nullptr;
    if (ctrl && view.focusPart >= 0) {
        const QList<QWidget*> parts = ctrl->findChildren<QWidget*>();
        ctrl = view.focusPart < parts.size() ? parts[view.focusPart] : nullptr;
    }
    if (!ctrl)
        return;
    // As a page kept built would: the control takes the keyboard focus back
    // where the page holds it (the page was brought forward while the focus
    // was in the page before it, and went to this one).
    const QWidget* focus = QApplication::focusWidget();
    if (focus && page && (focus == page || page->isAncestorOf(focus)))
        ctrl->setFocus(Qt::OtherFocusReason);
}

bool MainScreenMap::BuildGroupScreen(int groupid, const std::string& typeName, int type)
{
    const CFactory* tmpl = groupTemplate_ ? groupTemplate_(type, typeName) : nullptr;
    const bool found = Fill(groupid, 0, tmpl);
    groupScreens_[groupid] = std::make_unique<FactoryGroupScreen>(*GetScreen(groupid, 0));
    if (shownGroup_ == groupid)
        ShowGroupScreen(groupid);
    return found;
}

GroupScreen* MainScreenMap::FindGroupScreen(int groupid)
{
    const auto it = groupScreens_.find(groupid);
    return it == groupScreens_.end() ? nullptr : it->second.get();
}

void MainScreenMap::ZoomScreen(int devId, double scale)
{
    CFactory* screen = FindScreen(devId, 0);
    if (!screen)
        return;
    const auto s = static_cast<float>(scale);
    screen->Zoom(s / std::max(screen->GetZoomScale(), 0.01f), s);
    FitToObjects(*screen);
}

void MainScreenMap::RemoveScreens(int devId)
{
    if (shownGroup_ == devId && groupArea_)
        ReleaseArea(*groupArea_);
    groupScreens_.erase(devId);
    pending_.erase({devId, 0});
    pending_.erase({devId, 1});
    for (int which : {0, 1}) {
        made_.erase({devId, which});
        views_.erase({devId, which});
        recent_.erase(std::remove(recent_.begin(), recent_.end(), Key{devId, which}), recent_.end());
    }
    offline_.erase(devId);
    for (int which : {0, 1}) {
        auto& screens = Map(which).screens;
        for (auto it = screens.begin(); it != screens.end();)
            if (it->first == devId) {
                // Out of the map before it goes: a broadcast running over the
                // map must not meet a screen being destroyed.
                std::unique_ptr<CFactory> doomed = std::move(it->second);
                it = screens.erase(it);
                doomed.reset();
            } else {
                ++it;
            }
    }
}

QWidget* MainScreenMap::MakePage(int id, int which)
{
    CFactory* screen = FindScreen(id, which);
    if (!screen)
        return nullptr;
    std::weak_ptr<int> alive = alive_;
    return new ScreenPage(
        *screen,
        [this, alive, id, which] {
            if (!alive.lock())
                return;
            Seen(id, which);
            BuildPending(id, which);
        },
        [this, alive, which] {
            if (alive.lock())
                ReleaseUnseen(which);
        });
}

namespace {

// Whether the object shows a value the device measures or reports on its
// own: every meter, and any other control bound to a number the device
// reports but the user cannot set (identity numbers aside, which do not
// change while it runs).
bool ShowsLiveValue(CBase& o, const ObjectList* objects)
{
    static const std::set<std::string> meters = {"ANALOGMETER", "BARGRAPH",    "BARLED",      "DEVICEMETER",
                                                 "METER",       "STATICMETER", "TIMEDIAGRAM", "UIPMETER"};
    if (meters.count(o.GetTypeName()))
        return true;
    const CInit& init = o.GetInit();
    if (!objects || init.id <= 1 || init.id >= ObjectKey::INTERNAL_FIRST)
        return false;
    const uint32_t key = ObjectKey::Make(init.id, init.sid);
    const ObjectO* object = objects->Find(key);
    return object && object->IsReadable() && !object->IsWriteable() && !objects->FindT<char>(key);
}

} // namespace

void MainScreenMap::ShowLiveValues(int devId, bool shown, const ObjectList* objects)
{
    // The device view's pages are ScreenPages around the screen's viewport.
    if (CFactory* screen = FindScreen(devId, 0))
        if (QWidget* viewport = screen->parentWidget())
            if (auto* page = dynamic_cast<ScreenPage*>(viewport->parentWidget()))
                page->SetOffline(!shown);

    if (shown) {
        offline_.erase(devId);
        const auto it = hiddenLive_.find(devId);
        if (it == hiddenLive_.end())
            return;
        for (const QPointer<QWidget>& w : it->second)
            if (w)
                w->show();
        hiddenLive_.erase(it);
        return;
    }
    offline_.insert(devId);
    for (int which : {0, 1})
        if (CFactory* screen = FindScreen(devId, which); screen && !IsPending(devId, which))
            HideLiveValues(devId, *screen, objects);
}

void MainScreenMap::HideLiveValues(int devId, CFactory& screen, const ObjectList* objects)
{
    std::vector<QPointer<QWidget>>& hidden = hiddenLive_[devId];
    for (const auto& [key, object] : screen.GetObjects()) {
        QWidget* ctrl = object ? object->GetCtrl() : nullptr;
        if (!ctrl || ctrl->isHidden() || !ShowsLiveValue(*object, objects))
            continue;
        ctrl->hide();
        hidden.emplace_back(ctrl);
    }
}

void MainScreenMap::ShowGroupScreen(int groupid)
{
    shownGroup_ = groupid;
    if (!groupArea_)
        return;
    CFactory* screen = groupid != 0 ? FindScreen(groupid, 0) : nullptr;
    if (groupArea_->widget() == screen)
        return;
    ReleaseArea(*groupArea_);
    if (!screen)
        return;
    groupArea_->setWidget(screen);
    screen->show();
}

void MainScreenMap::FitToObjects(CFactory& screen)
{
    // Objects placed from the left and top edges give the extent the screen
    // needs; those that follow the screen's size fit into any size.
    int w = 0, h = 0;
    for (QObject* c : screen.children()) {
        auto* child = qobject_cast<QWidget*>(c);
        uint32_t x = 0, y = 0;
        if (!child || !GetLogPos(child, x, y))
            continue;
        const LogPos px = UnpackPos(x), py = UnpackPos(y);
        // The words are those of the present zoom already.
        if (px.align == ALIGN_LEFT)
            w = std::max(w, px.a + px.b);
        if (py.align == ALIGN_TOP)
            h = std::max(h, py.a + py.b);
    }
    constexpr int kMargin = 5;
    screen.setMinimumSize(w > 0 ? w + kMargin : 0, h > 0 ? h + kMargin : 0);
}
