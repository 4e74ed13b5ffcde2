#include "system/ui/DevicePanesWidget.h"

#include "devices/ui/DeviceCtrl.h"
#include "devices/ui/DeviceCtrlHandlerAdapter.h"
#include "foundation/ui/DeviceTree.h"
#include "system/DeviceSystem.h"
#include "system/ui/MeterBridgeList.h"
#include "controls/ColumnList.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kTileHeight = 20;
constexpr int kIconColumnWidth = 26;
// The image of the program's list that pictures a device without a product icon.
constexpr int kDeviceImage = 5;
// How far a chain's followers are shifted right under their head.
constexpr int kChainIndent = 18;
// How often the pages look at their devices' online state.
constexpr int kOnlineWatchMs = 250;

// The adapter a tile asks, made before the tile that keeps a pointer to it.
struct TileAdapterHolder {
    explicit TileAdapterHolder(CDeviceHandler& handler) : adapter(handler) {}
    DeviceCtrlHandlerAdapter adapter;
};

// A device's tile together with its view of the handler.
class SystemTile : private TileAdapterHolder, public DeviceCtrl {
public:
    SystemTile(CDeviceHandler& handler, DeviceCtrlMain* main, DeviceCtrlPrompts* prompts)
        : TileAdapterHolder(handler), DeviceCtrl(main, &adapter, prompts)
    {
    }
};

// The bar of a tab for each device. To draw itself it asks for the look of
// every tab, in sight or not, and each look fits the tab's title to the tab
// (the title's glyphs laid out anew): with hundreds of tabs that was most of
// drawing the bar, on every change of the page in front. A tab wholly out of
// the bar's sight is not drawn; its look keeps the title whole.
class SightTabBar : public QTabBar {
protected:
    void initStyleOption(QStyleOptionTab* option, int index) const override
    {
        const QRect r = tabRect(index);
        const bool inSight = shape() == RoundedNorth || shape() == RoundedSouth || shape() == TriangularNorth ||
                                     shape() == TriangularSouth
                                 ? r.right() >= 0 && r.left() <= width()
                                 : r.bottom() >= 0 && r.top() <= height();
        if (inSight || index < 0 || index >= count()) {
            QTabBar::initStyleOption(option, index);
            return;
        }
        option->initFrom(this);
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        option->rect = r;
        option->shape = shape();
        option->text = tabText(index);
        option->tabIndex = index;
        option->documentMode = documentMode();
        if (index == currentIndex())
            option->state |= QStyle::State_Selected;
        if (!isTabEnabled(index))
            option->state &= ~QStyle::State_Enabled;
        if (const QColor c = tabTextColor(index); c.isValid())
            option->palette.setColor(foregroundRole(), c);
    }
};

} // namespace

// The tabs' size hints ask every page for its own, and the window's layout
// asks for them at every tab added: while painting is held they keep the
// values they had when the hold began (the pages it adds are alike), and
// are asked again once it ends.
//
// Only the page in front is painted: the others keep their updates off.
// Bringing a page forward turns the updates of the pages' stack off and on
// again, which walks every widget below it whose updates are on; with a page
// for each of hundreds of devices that walk was a large part of every look
// at a page. Now it stops at the pages behind.
class DevicePanesWidget::HintHoldingTabs : public QTabWidget {
public:
    HintHoldingTabs()
    {
        setTabBar(new SightTabBar);
        // Connected first: the page is painted again before anyone told of
        // the change looks at it.
        connect(this, &QTabWidget::currentChanged, this, [this] { PaintFrontOnly(); });
    }
    void HoldHints(bool on)
    {
        if (on && !held_) {
            hint_ = QTabWidget::sizeHint();
            minimum_ = QTabWidget::minimumSizeHint();
        }
        held_ = on;
        if (!on)
            updateGeometry();
    }
    QSize sizeHint() const override { return held_ ? hint_ : QTabWidget::sizeHint(); }
    QSize minimumSizeHint() const override { return held_ ? minimum_ : QTabWidget::minimumSizeHint(); }

protected:
    void tabInserted(int index) override
    {
        QTabWidget::tabInserted(index);
        if (index != currentIndex())
            if (QWidget* page = widget(index))
                page->setUpdatesEnabled(false);
    }

private:
    void PaintFrontOnly()
    {
        QWidget* page = currentWidget();
        if (page == front_)
            return;
        if (front_)
            front_->setUpdatesEnabled(false);
        front_ = page;
        if (page)
            page->setUpdatesEnabled(true);
    }

    bool held_ = false;
    QSize hint_, minimum_;
    QPointer<QWidget> front_;
};

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

DevicePanesWidget::DevicePanesWidget(DeviceSystem& system, DeviceCtrlMain* main, DeviceCtrlPrompts* prompts,
                                     QWidget* parent)
    : QWidget(parent), system_(&system), main_(main), prompts_(prompts), tabs_(new HintHoldingTabs),
      tree_(new QTreeWidget), meters_(new MeterBridgeList)
{
    tabs_->setObjectName("DeviceView");
    tree_->setObjectName("DeviceTree");
    tree_->setColumnCount(2);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setIndentation(0);
    tree_->header()->setStretchLastSection(true);
    tree_->setColumnWidth(0, kIconColumnWidth);

    auto* top = new QSplitter(Qt::Horizontal);
    top->addWidget(tree_);
    top->addWidget(tabs_);
    top->setStretchFactor(1, 1);
    auto* all = new QSplitter(Qt::Vertical);
    all->addWidget(top);
    all->addWidget(meters_);
    all->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(all);

    connect(tabs_, &QTabWidget::currentChanged, this, &DevicePanesWidget::OnCurrentTabChanged);
    system.SetPanes(this);

    // The handlers change their online state from several paths (link
    // lost, reconnects, merges, imports); the pages follow the state itself.
    onlineWatch_ = new QTimer(this);
    onlineWatch_->setInterval(kOnlineWatchMs);
    connect(onlineWatch_, &QTimer::timeout, this, &DevicePanesWidget::FollowOnlineState);
    onlineWatch_->start();

    heldRefresh_ = new QTimer(this);
    heldRefresh_->setInterval(kHeldRefreshMs);
    connect(heldRefresh_, &QTimer::timeout, this, &DevicePanesWidget::ShowHeld);
}

DevicePanesWidget::~DevicePanesWidget()
{
    for (const auto& held : heldNodes_)
        delete held.first;
    heldNodes_.clear();
    // The tiles outlive the tree: their handlers delete them.
    for (auto& [id, tile] : tiles_)
        if (tile) {
            tile->setParent(nullptr);
            tile->hide();
        }
    tiles_.clear();
    for (auto& [id, cell] : monitorCells_) {
        if (monitors_)
            monitors_->Remove(monitors_->Find(id));
        delete cell.data();
    }
    if (system_ && system_->GetPanes() == this)
        system_->SetPanes(nullptr);
}

// --- device tabs -------------------------------------------------------------------

QTabWidget* DevicePanesWidget::DeviceTabs() const
{
    return tabs_;
}

int DevicePanesWidget::TabKey(int index) const
{
    const QVariant key = tabs_->tabBar()->tabData(index);
    return key.isValid() ? key.toInt() : -1;
}

int DevicePanesWidget::TabIndex(int key) const
{
    for (int i = 0; i < tabs_->count(); ++i)
        if (TabKey(i) == key)
            return i;
    return -1;
}

void DevicePanesWidget::InitDeviceTabs()
{
    if (TabIndex(0) >= 0)
        return;
    auto* dummy = new QWidget;
    dummy->setObjectName("DummyTab");
    systemChange_ = true;
    const int i = tabs_->addTab(dummy, " ");
    tabs_->tabBar()->setTabData(i, 0);
    // The system keeps key 0 as "no device page"; the user has nothing to
    // see or pick there, so its tab takes no room.
    tabs_->setTabVisible(i, false);
    systemChange_ = false;
}

void DevicePanesWidget::AddingManyDevices(bool begin)
{
    if (begin == holding_)
        return;
    holding_ = begin;
    if (begin) {
        heldRefresh_->start();
        return;
    }
    heldRefresh_->stop();
    pictures_.clear();
    ShowHeld();
}

void DevicePanesWidget::HoldPainting()
{
    if (!holding_ || paintingHeld_)
        return;
    paintingHeld_ = true;
    tabs_->HoldHints(true);
    // Each page added asks the window's layout to place the panes again; a
    // widget of fixed size asks nothing of its parents.
    heldMinimum_ = tabs_->minimumSize();
    heldMaximum_ = tabs_->maximumSize();
    tabs_->setFixedSize(tabs_->size());
    tabs_->setUpdatesEnabled(false);
    tree_->setUpdatesEnabled(false);
    // A shown tab bar lays out all its tabs at every tab added; hidden
    // (while nothing is painted), it does so once when shown again. A bar
    // holding the keyboard focus stays, as hiding it would move the focus.
    QTabBar* bar = tabs_->tabBar();
    barHeld_ = bar->isVisible() && !bar->hasFocus();
    if (barHeld_)
        bar->hide();
}

void DevicePanesWidget::ShowHeld()
{
    const bool held = paintingHeld_;
    paintingHeld_ = false;
    PlaceHeldNodes();
    if (!heldTitles_.empty()) {
        std::vector<std::pair<int, bool>> tabs;
        for (int devId : heldTitles_) {
            const int i = TabIndex(devId);
            if (i >= 0)
                tabs.emplace_back(i, offline_[devId]);
        }
        heldTitles_.clear();
        RetitleTabs(tabs);
    }
    FollowOnlineState();
    if (heldPage_ >= 0) {
        const int page = heldPage_;
        heldPage_ = -1;
        SetCurrentPage(page);
    }
    if (!held)
        return;
    if (barHeld_)
        tabs_->tabBar()->show();
    barHeld_ = false;
    tabs_->setMinimumSize(heldMinimum_);
    tabs_->setMaximumSize(heldMaximum_);
    tabs_->HoldHints(false);
    tabs_->setUpdatesEnabled(true);
    tree_->setUpdatesEnabled(true);
}

void DevicePanesWidget::AddDevicePage(int devId, const std::string& title)
{
    HoldPainting();
    QWidget* page = screens_ ? screens_(devId, 0) : nullptr;
    if (!page) {
        page = new QWidget;
        page->setObjectName("DeviceViewPage");
    }
    systemChange_ = true;
    const int i = tabs_->addTab(page, Q(title));
    tabs_->tabBar()->setTabData(i, devId);
    systemChange_ = false;
    titles_[devId] = Q(title);
    offline_.erase(devId);
    FollowOnlineState();
}

void DevicePanesWidget::SetDevicePageTitle(int devId, const std::string& title)
{
    // Every title given lays out all tabs again: an unchanged one is left
    // alone, and while painting is held the titles go on together.
    const QString text = Q(title);
    auto known = titles_.find(devId);
    if (known != titles_.end() && known->second == text)
        return;
    titles_[devId] = text;
    if (paintingHeld_) {
        heldTitles_.insert(devId);
        return;
    }
    const int i = TabIndex(devId);
    if (i >= 0)
        tabs_->setTabText(i, text + (offline_[devId] ? kOfflineMark : ""));
}

void DevicePanesWidget::FollowOnlineState()
{
    // While painting is held, the refresh that ends it looks once for all.
    if (!system_ || paintingHeld_)
        return;
    // The changes are gathered first and put on the tabs together: a link
    // lost to many devices at once marks every page in one pass.
    std::vector<std::pair<int, bool>> changed; // tab index, offline
    std::vector<int> devices;
    for (int i = 0; i < tabs_->count(); ++i) {
        const int devId = TabKey(i);
        const CDeviceHandler* h = devId > 0 ? system_->FindDevice(devId) : nullptr;
        if (!h)
            continue;
        const bool offline = !(h->GetFlags() & CDeviceHandler::FLAG_ONLINE);
        const auto known = offline_.find(devId);
        if (known != offline_.end() && known->second == offline)
            continue;
        offline_[devId] = offline;
        changed.emplace_back(i, offline);
        devices.push_back(devId);
    }
    if (changed.empty())
        return;
    RetitleTabs(changed);
    if (offlineSink_)
        for (std::size_t k = 0; k < changed.size(); ++k)
            offlineSink_(devices[k], changed[k].second);
}

void DevicePanesWidget::RetitleTabs(const std::vector<std::pair<int, bool>>& tabs)
{
    QTabBar* bar = tabs_->tabBar();
    // A shown tab bar lays out all its tabs again at every title it is
    // given; hidden, it does so once when it is shown again. The bar keeps
    // its place while hidden for this moment: the tab widget places its
    // pages only when it next lays itself out, with the bar back. A bar
    // holding the keyboard focus stays shown, as hiding it would move the focus.
    const bool batch = tabs.size() > 1 && bar->isVisible() && !bar->hasFocus();
    if (batch)
        bar->hide();
    // The colours go first: a colour repaints its tab where the bar last
    // placed it, which lays out every tab again if a title has changed
    // since. After all colours, the titles only mark the bar for a layout
    // while it is hidden (the window's, or its own for this batch).
    for (const auto& [i, offline] : tabs)
        bar->setTabTextColor(i, offline ? palette().color(QPalette::Disabled, QPalette::WindowText)
                                        : palette().color(QPalette::Active, QPalette::WindowText));
    for (const auto& [i, offline] : tabs)
        bar->setTabText(i, titles_[TabKey(i)] + (offline ? kOfflineMark : ""));
    if (batch)
        bar->show();
}

void DevicePanesWidget::RemoveDevicePage(int devId)
{
    const int i = TabIndex(devId);
    if (i < 0)
        return;
    if (heldPage_ == devId)
        heldPage_ = -1;
    QWidget* page = tabs_->widget(i);
    systemChange_ = true;
    tabs_->removeTab(i);
    systemChange_ = false;
    delete page;
    titles_.erase(devId);
    offline_.erase(devId);
}

void DevicePanesWidget::RemovingAllPages(bool begin)
{
    QTabBar* bar = tabs_->tabBar();
    if (begin) {
        // A tab taken out before the current one moves the current index,
        // and every move lays out all tabs again: closing many devices took
        // time by the square of their count. With the placeholder current
        // and the bar hidden, each removal only marks the bar for a layout.
        const int placeholder = TabIndex(0);
        if (placeholder >= 0) {
            systemChange_ = true;
            tabs_->setCurrentIndex(placeholder);
            systemChange_ = false;
        }
        barHiddenForRemoval_ = !bar->isHidden();
        if (barHiddenForRemoval_)
            bar->hide();
        monitorsHeld_ = monitors_;
        if (monitorsHeld_)
            monitorsHeld_->HoldLayout(true);
        return;
    }
    if (barHiddenForRemoval_)
        bar->show();
    barHiddenForRemoval_ = false;
    if (monitorsHeld_)
        monitorsHeld_->HoldLayout(false);
    monitorsHeld_ = nullptr;
}

int DevicePanesWidget::GetCurrentPage() const
{
    return heldPage_ >= 0 ? heldPage_ : TabKey(tabs_->currentIndex());
}

void DevicePanesWidget::SetCurrentPage(int devId)
{
    const int i = TabIndex(devId);
    if (i < 0)
        return;
    if (paintingHeld_) {
        heldPage_ = devId;
        return;
    }
    heldPage_ = -1;
    systemChange_ = true;
    tabs_->setCurrentIndex(i);
    systemChange_ = false;
}

void DevicePanesWidget::OnCurrentTabChanged(int index)
{
    if (index < 0)
        return;
    // The list's highlighted row names the device whose page shows, however
    // the page was chosen (its tab, its tile, the program).
    if (QTreeWidgetItem* node = FindNode(TabKey(index)); node && tree_->currentItem() != node)
        tree_->setCurrentItem(node);
    if (systemChange_ || !system_)
        return;
    // The user's choice wins over a page held back to be brought forward.
    heldPage_ = -1;
    system_->GUI_SelectDevice(TabKey(index), true);
}

// --- meter bridge -----------------------------------------------------------------------

void DevicePanesWidget::AddMeterColumn(int devId)
{
    // A device's views are built anew when it is added again under its id.
    RemoveMeterColumn(devId);
    QWidget* cell = screens_ ? screens_(devId, 1) : nullptr;
    if (!cell) {
        cell = new QWidget;
        cell->setObjectName("MonitorView");
    }
    if (monitors_) {
        monitorCells_[devId] = cell;
        monitors_->Add(devId, cell);
        return;
    }
    meters_->Add(devId, cell, 1);
}

void DevicePanesWidget::RemoveMeterColumn(int devId)
{
    const auto it = monitorCells_.find(devId);
    if (it != monitorCells_.end()) {
        // Deleted before its column goes: taken out of the list first, it
        // would leave the window by a move that walks all the window's controls.
        QWidget* cell = it->second.data();
        monitorCells_.erase(it);
        delete cell;
        if (monitors_)
            monitors_->Remove(monitors_->Find(devId));
        return;
    }
    meters_->Remove(meters_->Find(devId));
}

void DevicePanesWidget::SetMonitorList(CtrlColumnList::ColumnList* list)
{
    monitors_ = list;
}

QWidget* DevicePanesWidget::MonitorCell(int devId) const
{
    const auto it = monitorCells_.find(devId);
    return it == monitorCells_.end() ? nullptr : it->second.data();
}

// --- device tree ----------------------------------------------------------------------------

std::unique_ptr<DeviceTile> DevicePanesWidget::CreateTile(CDeviceHandler& handler)
{
    return std::make_unique<SystemTile>(handler, main_, prompts_);
}

void DevicePanesWidget::AddTreeNode(int devId, DeviceTile& tile, const std::filesystem::path& icon,
                                    std::function<void()> click)
{
    auto* ctrl = dynamic_cast<DeviceCtrl*>(&tile);
    if (!ctrl)
        return;
    HoldPainting();
    // Only a device that has a node already needs the tree searched.
    if (tiles_.count(devId))
        if (QTreeWidgetItem* old = FindNode(devId))
            DropNode(old);
    ctrl->SetClickAction(std::move(click));
    ctrl->SetData(devId);

    auto* node = new QTreeWidgetItem;
    node->setData(0, kKeyRole, devId);
    const QString iconFile = QString::fromStdString(icon.string());
    QImage picture;
    if (!iconFile.isEmpty() && holding_) {
        const auto known = pictures_.find(iconFile);
        if (known != pictures_.end())
            picture = known->second;
        else if (QFileInfo::exists(iconFile))
            picture = pictures_[iconFile] = QImage(iconFile);
    } else if (!iconFile.isEmpty() && QFileInfo::exists(iconFile)) {
        picture = QImage(iconFile);
    }
    // The program's device picture stands for a product without an icon.
    if (picture.isNull() && images_)
        picture = images_(kDeviceImage);
    if (picture.isNull())
        picture = style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(kIconColumnWidth).toImage();
    node->setIcon(0, QIcon(QPixmap::fromImage(picture)));
    ctrl->SetPicture(picture);
    if (images_) {
        ImageSource images = images_;
        ctrl->SetIconSource([images](int index) {
            const QImage image = images(index);
            return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
        });
    }

    tiles_[devId] = ctrl;
    heldNodes_.emplace_back(node, ctrl);
    // Each node put into a shown tree lays out every row and tile again:
    // while painting is held they wait, and go in together.
    if (!paintingHeld_)
        PlaceHeldNodes();

    // A handler deleted without a shutdown takes its tile along; its node
    // goes once the tile is gone (not inside the tile's destruction).
    QPointer<DevicePanesWidget> self(this);
    connect(ctrl, &QObject::destroyed, this, [self, devId] {
        QTimer::singleShot(0, self, [self, devId] {
            if (!self)
                return;
            auto it = self->tiles_.find(devId);
            if (it != self->tiles_.end() && !it->second) {
                self->tiles_.erase(it);
                if (QTreeWidgetItem* n = self->FindNode(devId)) {
                    self->ReleaseChildren(n);
                    delete n;
                }
            }
        });
    });
}

void DevicePanesWidget::PlaceHeldNodes() const
{
    if (heldNodes_.empty())
        return;
    auto held = std::move(heldNodes_);
    heldNodes_.clear();
    QList<QTreeWidgetItem*> nodes;
    for (const auto& [node, ctrl] : held)
        nodes.append(node);
    tree_->addTopLevelItems(nodes);
    auto* self = const_cast<DevicePanesWidget*>(this);
    for (const auto& [node, ctrl] : held)
        if (ctrl)
            self->AttachTile(node, ctrl);
    tree_->setCurrentItem(held.back().first);
    // The list's width follows its tiles: once for the whole batch.
    emit self->tilesChanged();
}

QTreeWidgetItem* DevicePanesWidget::FindNode(int devId) const
{
    PlaceHeldNodes();
    // Followers of a chain sit below their head: search every level.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, kKeyRole).toInt() == devId)
            return *it;
    return nullptr;
}

void DevicePanesWidget::AttachTile(QTreeWidgetItem* node, DeviceCtrl* ctrl)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ctrl, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
    ctrl->setFixedSize(ctrl->minimumSizeHint().width(), kTileHeight + 2);
    ctrl->show();
    node->setSizeHint(1, QSize(ctrl->minimumSizeHint().width(), kTileHeight + 2));
    tree_->setItemWidget(node, 1, holder);
    SetListObject(node, ctrl);
}

DeviceCtrl* DevicePanesWidget::DetachTile(QTreeWidgetItem* node)
{
    auto it = tiles_.find(node->data(0, kKeyRole).toInt());
    DeviceCtrl* ctrl = it == tiles_.end() ? nullptr : it->second.data();
    if (ctrl) {
        ctrl->hide();
        ctrl->setParent(nullptr);
    }
    // The holder goes now, while it is empty, not later with the row.
    if (QWidget* holder = tree_->itemWidget(node, 1)) {
        tree_->removeItemWidget(node, 1);
        delete holder;
    }
    return ctrl;
}

void DevicePanesWidget::ShowChainIndent()
{
    // The plain device list has no indentation; once a node holds
    // followers they are shown shifted under it, the icon column widened to match.
    PlaceHeldNodes();
    bool nested = false;
    for (int i = 0; i < tree_->topLevelItemCount() && !nested; ++i)
        nested = tree_->topLevelItem(i)->childCount() > 0;
    tree_->setIndentation(nested ? kChainIndent : 0);
    tree_->setColumnWidth(0, kIconColumnWidth + (nested ? kChainIndent : 0));
}

void DevicePanesWidget::FlattenTree()
{
    PlaceHeldNodes();
    // Only nodes below the top level move: their tiles leave their holders first.
    std::vector<std::pair<QTreeWidgetItem*, DeviceCtrl*>> moved;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->parent())
            moved.emplace_back(*it, nullptr);
    for (auto& [node, ctrl] : moved)
        ctrl = DetachTile(node);
    WalkDeviceTree(tree_);
    for (auto& [node, ctrl] : moved)
        if (ctrl)
            AttachTile(node, ctrl);
    ShowChainIndent();
}

bool DevicePanesWidget::MoveNodeUnder(int devId, int headId)
{
    QTreeWidgetItem* node = FindNode(devId);
    QTreeWidgetItem* head = FindNode(headId);
    if (!node || !head || node == head)
        return false;
    // A head never goes below its own follower.
    for (QTreeWidgetItem* p = head->parent(); p; p = p->parent())
        if (p == node)
            return false;
    DeviceCtrl* ctrl = DetachTile(node);
    QTreeWidgetItem* parent = node->parent() ? node->parent() : tree_->invisibleRootItem();
    head->addChild(parent->takeChild(parent->indexOfChild(node)));
    head->setExpanded(true);
    if (ctrl)
        AttachTile(node, ctrl);
    ShowChainIndent();
    return true;
}

std::vector<int> DevicePanesWidget::ChildIds(int devId) const
{
    std::vector<int> ids;
    if (QTreeWidgetItem* node = FindNode(devId))
        for (int i = 0; i < node->childCount(); ++i)
            ids.push_back(node->child(i)->data(0, kKeyRole).toInt());
    return ids;
}

std::vector<int> DevicePanesWidget::TopLevelIds() const
{
    PlaceHeldNodes();
    std::vector<int> ids;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        ids.push_back(tree_->topLevelItem(i)->data(0, kKeyRole).toInt());
    return ids;
}

void DevicePanesWidget::ReleaseChildren(QTreeWidgetItem* node)
{
    // Every node below goes to the top level with its tile: deleting the
    // node would otherwise take the followers' tiles along with their rows.
    std::vector<std::pair<QTreeWidgetItem*, DeviceCtrl*>> below;
    std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* n) {
        for (int i = 0; i < n->childCount(); ++i) {
            below.emplace_back(n->child(i), nullptr);
            collect(n->child(i));
        }
    };
    collect(node);
    for (auto& [n, ctrl] : below)
        ctrl = DetachTile(n);
    for (auto& [n, ctrl] : below) {
        QTreeWidgetItem* parent = n->parent();
        tree_->addTopLevelItem(parent->takeChild(parent->indexOfChild(n)));
    }
    for (auto& [n, ctrl] : below)
        if (ctrl)
            AttachTile(n, ctrl);
    if (!below.empty())
        ShowChainIndent();
}

void DevicePanesWidget::DropNode(QTreeWidgetItem* node)
{
    ReleaseChildren(node);
    const int devId = node->data(0, kKeyRole).toInt();
    auto it = tiles_.find(devId);
    if (it != tiles_.end()) {
        if (it->second) {
            disconnect(it->second, &QObject::destroyed, this, nullptr);
            it->second->hide();
            it->second->setParent(nullptr);
        }
        tiles_.erase(it);
    }
    delete node;
}

void DevicePanesWidget::RemoveTreeNode(int devId)
{
    if (QTreeWidgetItem* node = FindNode(devId)) {
        DropNode(node);
        emit tilesChanged();
    }
}

DeviceCtrl* DevicePanesWidget::TileOf(int devId) const
{
    auto it = tiles_.find(devId);
    return it == tiles_.end() ? nullptr : it->second.data();
}

int DevicePanesWidget::FindTreeRow(int devId) const
{
    QTreeWidgetItem* node = FindNode(devId);
    return node ? tree_->indexOfTopLevelItem(node) : -1;
}

bool DevicePanesWidget::IsTreeRowValid(int row) const
{
    PlaceHeldNodes();
    return row >= 0 && row < tree_->topLevelItemCount();
}

void DevicePanesWidget::SetTreeRowHighlight(int row, bool on)
{
    QTreeWidgetItem* node = IsTreeRowValid(row) ? tree_->topLevelItem(row) : nullptr;
    if (!node)
        return;
    const QBrush brush = on ? QBrush(QColor(255, 255, 0)) : QBrush();
    node->setBackground(0, brush);
    node->setBackground(1, brush);
}

void DevicePanesWidget::SetLinkMark(int devId, bool on)
{
    if (DeviceCtrl* tile = TileOf(devId))
        tile->SetLinkMark(on);
}

void DevicePanesWidget::ShowPane(int pane)
{
    if (pane != 1 && pane != 2)
        return;
    QWidget* target = pane == 1 ? static_cast<QWidget*>(tabs_) : groupPane_.data();
    for (QWidget* w = target; w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w)) {
            dock->show();
            dock->raise();
            break;
        }
    emit paneRequested(pane);
}
