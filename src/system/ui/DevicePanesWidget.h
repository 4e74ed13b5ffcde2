#pragma once
// The device panes of the main window over Qt widgets: the device tabs (a
// placeholder page under key 0, then one page per device view, keyed by
// device id), the device tree (one root node per real device: its product
// icon and its tile) and the meter bridge (one column per monitor view).
//
// The panes sit side by side in this widget; the main window may move each
// of them into a dock of its own. A page the user selects is reported to the
// device system as a selection that keeps the tab; pages brought forward by
// the system are not reported back.
//
// Tiles belong to their handlers: a node holds its tile in a container of
// its own, and gives it back (never deletes it) when the node goes, also when
// these panes are destroyed before the devices. GUI thread only.

#include "system/DeviceSystemServices.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

class DeviceCtrl;
class DeviceCtrlMain;
class DeviceCtrlPrompts;
class DeviceSystem;
class MeterBridgeList;
namespace CtrlColumnList {
class ColumnList;
}
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class DevicePanesWidget : public QWidget, public DevicePanes {
    Q_OBJECT
public:
    // The widget of a device's screen: which 0 the device view, 1 the monitor
    // view. Null (or no source) gives an empty page or column.
    using ScreenSource = std::function<QWidget*(int devId, int which)>;

    // Attaches itself to the system as its panes. main and prompts serve the
    // tiles' menus and dialogs; either may be null (a tile without menus).
    DevicePanesWidget(DeviceSystem& system, DeviceCtrlMain* main, DeviceCtrlPrompts* prompts,
                      QWidget* parent = nullptr);
    ~DevicePanesWidget() override;

    void SetScreenSource(ScreenSource source) { screens_ = std::move(source); }
    // The program's image list by index: the tiles' menu icons, and (index
    // 5) the picture of a product that has no icon of its own. Without one
    // the style's generic computer icon stands in.
    using ImageSource = std::function<QImage(int index)>;
    void SetImageSource(ImageSource source) { images_ = std::move(source); }
    // The group pane that ShowPane(2) brings forward.
    void SetGroupPane(QWidget* pane) { groupPane_ = pane; }
    // Told when a device's pages go offline (true) or online again (false),
    // so its screens can say so and take off the values the device reports
    // while it runs: they would only show what held when the link was lost.
    using OfflineSink = std::function<void(int devId, bool offline)>;
    void SetOfflineSink(OfflineSink sink) { offlineSink_ = std::move(sink); }
    // Marks the pages of the devices that are not online now (the watch does
    // it on its own every few hundred milliseconds).
    void FollowOnlineState();
    // What a device page's tab shows after the title while it is offline.
    static constexpr const char* kOfflineMark = " (offline)";

    // The main window's list of monitor views: once set, a device's monitor
    // view goes there (these panes keep owning it) instead of the strip below
    // the tabs. The list may go before the panes.
    void SetMonitorList(CtrlColumnList::ColumnList* list);
    // The monitor view of a device in that list, or null.
    QWidget* MonitorCell(int devId) const;

    // While many devices are added one shortly after the other (the scan's
    // creations, one every few tens of milliseconds), the panes show them in
    // batches: every addition would otherwise paint the tabs and the tree
    // again and bring forward a page that the next one replaces before it
    // could be built, work that grows with the number of devices. Pages,
    // nodes and columns are added at once; what the panes show, and the
    // page in front, catch up every kHeldRefreshMs and when the hold ends.
    void AddingManyDevices(bool begin);
    static constexpr int kHeldRefreshMs = 500;

    QTabWidget* DeviceTabs() const;
    QTreeWidget* DeviceTree() const { return tree_; }
    MeterBridgeList* MeterBridge() const { return meters_; }
    // The key of a tab, -1 for a bad index.
    int TabKey(int index) const;
    int TabIndex(int key) const;
    // The tile of a device's node, or null.
    DeviceCtrl* TileOf(int devId) const;
    // Arranging the tree into chains: every node back to the top level, and
    // a node moved as the last child of another (its head, then shown open).
    // Tiles stay with their nodes. MoveNodeUnder is false when either node is
    // missing or both are the same.
    void FlattenTree();
    bool MoveNodeUnder(int devId, int headId);
    // The device ids of a node's children, in order (empty for no node).
    std::vector<int> ChildIds(int devId) const;
    // The device ids of the top-level nodes, in order.
    std::vector<int> TopLevelIds() const;

    // DevicePanes
    void InitDeviceTabs() override;
    void AddDevicePage(int devId, const std::string& title) override;
    void SetDevicePageTitle(int devId, const std::string& title) override;
    void RemoveDevicePage(int devId) override;
    void RemovingAllPages(bool begin) override;
    int GetCurrentPage() const override;
    void SetCurrentPage(int devId) override;
    void AddMeterColumn(int devId) override;
    void RemoveMeterColumn(int devId) override;
    std::unique_ptr<DeviceTile> CreateTile(CDeviceHandler& handler) override;
    void AddTreeNode(int devId, DeviceTile& tile, const std::filesystem::path& icon,
                     std::function<void()> click) override;
    void RemoveTreeNode(int devId) override;
    int FindTreeRow(int devId) const override;
    bool IsTreeRowValid(int row) const override;
    void SetTreeRowHighlight(int row, bool on) override;
    void SetLinkMark(int devId, bool on) override;
    void ShowPane(int pane) override;
    void DetachSystem() override { system_ = nullptr; }

signals:
    // ShowPane asked for pane 1 (device tabs) or 2 (group tabs).
    void paneRequested(int pane);
    // A tile came into the device list or left it.
    void tilesChanged();

private:
    void OnCurrentTabChanged(int index);
    QTreeWidgetItem* FindNode(int devId) const;
    // Hands the node's tile back to its handler and deletes the node.
    void DropNode(QTreeWidgetItem* node);
    // Puts a tile into a node's tile column (a fresh holder each time: the
    // view deletes the holder of a row that moves).
    void AttachTile(QTreeWidgetItem* node, DeviceCtrl* ctrl);
    // The indentation of the tree: none for a plain list, some once chains exist.
    void ShowChainIndent();
    // Moves every node below node to the top level, tiles and all.
    void ReleaseChildren(QTreeWidgetItem* node);
    // Takes the tile out of its holder before its row moves; the tile or null.
    DeviceCtrl* DetachTile(QTreeWidgetItem* node);

    DeviceSystem* system_;
    DeviceCtrlMain* main_;
    DeviceCtrlPrompts* prompts_;
    ScreenSource screens_;
    ImageSource images_;
    class HintHoldingTabs;
    HintHoldingTabs* tabs_;
    QTreeWidget* tree_;
    MeterBridgeList* meters_;
    QPointer<QWidget> groupPane_;
    QPointer<CtrlColumnList::ColumnList> monitors_;
    // The monitor views shown in monitors_, owned here, by device id.
    std::map<int, QPointer<QWidget>> monitorCells_;
    // The tiles shown in the tree, by device id.
    std::map<int, QPointer<DeviceCtrl>> tiles_;
    // Set while the system changes the pages, so that only the user's
    // choices are reported as selections.
    bool systemChange_ = false;
    // The tab bar was hidden for the removal of every page.
    bool barHiddenForRemoval_ = false;
    // The meter bridge's list, its layout held for that removal.
    QPointer<CtrlColumnList::ColumnList> monitorsHeld_;
    // The titles the system gave the pages, without the offline mark.
    std::map<int, QString> titles_;
    // The devices whose pages are marked offline.
    std::map<int, bool> offline_;
    OfflineSink offlineSink_;
    QTimer* onlineWatch_;
    // Puts the titles of the tabs (by index) in line with their offline
    // state, laying out the tab bar once for all of them.
    void RetitleTabs(const std::vector<std::pair<int, bool>>& tabs);
    // While AddingManyDevices holds: painting of the tabs and the tree is off
    // from the next addition until the next refresh, which also brings
    // forward the page asked for meanwhile (heldPage_, -1 for none).
    void HoldPainting();
    void ShowHeld();
    bool holding_ = false;
    bool paintingHeld_ = false;
    bool barHeld_ = false;
    QSize heldMinimum_, heldMaximum_;
    // Pages whose titles changed while painting was held.
    std::set<int> heldTitles_;
    // Nodes made while painting was held, with their tiles, not yet in the
    // tree: every reader of the tree places them first.
    mutable std::vector<std::pair<QTreeWidgetItem*, QPointer<DeviceCtrl>>> heldNodes_;
    void PlaceHeldNodes() const;
    int heldPage_ = -1;
    QTimer* heldRefresh_;
    // The product pictures by file while the hold lasts: a device's node
    // shows its product's picture, read once for all devices of that product.
    std::map<QString, QImage> pictures_;
};
