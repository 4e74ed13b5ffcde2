#pragma once
// The device view editor: a window of its own, docked by the main window as
// one of its panes, that shows the system as a free-form sheet measured in
// metres. Around the sheet (in its scroll area, with the toolbar above it)
// it offers the panes "Items", "Properties" and "3D View" and a status bar
// whose right field shows the editing mode.
//
// The editor never talks to a device: what it needs of the system it asks of
// the main window through the fourteen callbacks of `callbacks`, which the
// main window binds; the view objects reach the main window through the
// editor's services, which find the editor through `GetInstance()` and return
// -1 while there is none. There is one editor at a time; the pointer is set
// by the constructor and cleared by the destructor, so a test that builds and
// destroys editors leaves nothing behind.
//
// The selection is the canvas's: the "Items" list shows it and sets it, the
// main window hears of the user's changes and sets it silently.
//
// In the program the editor is the device system's view items and the
// system clearing's editor. What it shows no object for yet (groups, the
// records of devices found but not placed) it leaves to the system's own
// view items it is given (UseSystemItems).
//
// GUI thread only, like the canvas and the objects.

#include "deviceview/ui/AutoScrollerZy.h"
#include "deviceview/ui/C3DView.h"
#include "deviceview/ui/DCtrl.h"
#include "deviceview/ui/DParentCtrl.h"
#include "deviceview/ui/ViewEditorCallbacks.h"
#include "deviceview/ui/ViewObjectKinds.h"

#include "devices/CustomDeviceData.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"
#include "system/DeviceSystemServices.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDispatchBase;
class DGroup;
class PropertiesWindow;
class QDockWidget;
class QLabel;
class QMenu;
class QMimeData;
class QShortcut;
class QStatusBar;
class QTableWidget;
class QToolBar;
class SystemViewItems;

class Orvilla3Test1 : public QMainWindow,
                      private CDispatchObject0,
                      public CDispatchObject<int>,
                      public CDispatchObject<char>,
                      public CDispatchObject<float>,
                      public DeviceViewItems,
                      public DeviceViewEditorOps {
    Q_OBJECT
public:
    using ObjectList = std::vector<QPointer<DCtrl>>;

    // The version given to the window's saved dock state.
    static constexpr int DockStateVersion = 1;
    // The sheet's size in metres at construction.
    static constexpr double SheetMetres = 10.0;

    explicit Orvilla3Test1(CDispatchBase* dispatch, QWidget* parent = nullptr);
    ~Orvilla3Test1() override;

    // The one editor, or null while there is none.
    static Orvilla3Test1* GetInstance();

    CDispatchBase* dispatch;
    std::vector<std::string> speakerTypes;
    std::vector<std::string> categories;
    std::vector<std::string> series;
    ViewEditorCallbacks callbacks;
    std::vector<CustomDeviceData> deviceTypes;
    // Every object of the view in the order of creation; the editor owns them.
    // An entry whose object was destroyed elsewhere is null and skipped.
    ObjectList objects;
    ObjectList clipboard;
    // The object kinds a stored view may hold, by element name; the free
    // objects (texts, pictures, racks) from the start.
    ViewObjectKinds objectKinds;

    DParentCtrl& Canvas() { return *canvas; }
    AutoScrollerZy& Scroller() { return *scroller; }
    C3DView& View3D() { return *view3d; }
    QTableWidget& ItemsGrid() { return *itemsGrid; }
    PropertiesWindow& PropsWindow() { return *propsWindow; }
    QToolBar& Toolbar() { return *toolbar; }
    QLabel& InfoField() { return *infoField; }
    QDockWidget* ItemsPane() const { return itemsDock; }
    QDockWidget* PropertiesPane() const { return propsDock; }
    QDockWidget* View3DPane() const { return view3dDock; }

    // Docks the panes as the editor starts ("Items" at the right with the 3D
    // view tabbed behind it, "Properties" at the left); once.
    void DockInit();
    // The window's dock state as Qt's saveState bytes, and its restoration
    // (false, nothing changed, when Qt refuses the bytes).
    QByteArray SaveDockState() const;
    bool RestoreDockState(const QByteArray& state);
    // The arrangement DockInit made, before any saved one was restored.
    QByteArray InitialDockState() const { return initialState; }

    // Zoom level (0.5 .. 8.0 from the shortcuts): the sheet scale becomes
    // max(fit floor, level) x 100 pixels per metre.
    void SetZoom(double level);
    double GetZoom() const { return zoomLevel; }
    double GetFitFloor() const { return fitFloor; }
    // The scroll area's size: the smallest zoom at which the sheet still fits.
    void UpdateZoomFloor(int width, int height);
    // One wheel step over the sheet (delta > 0 zooms in). Wheel events
    // elsewhere in the program never reach it.
    void ZoomWheel(int delta);
    float GetWheelZoom() const { return wheelZoom; }

    // Ctrl+F1 .. Ctrl+F6 with their zoom levels; application-wide, so they
    // act from every window of the program and from no other program.
    static constexpr double ShortcutZooms[6] = {0.5, 0.75, 1.0, 2.0, 4.0, 8.0};
    const std::vector<QPointer<QShortcut>>& ZoomShortcuts() const { return zoomShortcuts; }

    // Every live object draws itself in the 3D view, in list order.
    void Draw3D();
    // Writes "grouping" or "normal" into the status field.
    void OnModeChanged();

    // WhenCommand with its result pre-set to -2, so an unbound callback is
    // recognisable.
    int SendCommand(int command, int devId, void* data);
    void SendGroupValue(const DUID& id, const ChangeGroupValueHelper& change, int arg);

    // Services of the view objects; -1 while there is no editor.
    static int AddToGroup(int devId, const _GroupInfoGui& record, int mode);
    // Takes a device's channel (0: the whole device) out of the record's
    // group: group command 1. Its result; -2 unbound, -1 without an editor.
    static int RemoveFromGroup(int devId, const _GroupInfoGui& record, int channel);
    static int RenameGroup(int groupId, const _GroupInfoGui& record, const std::string& name);
    // The command's result; -2 when the group command is not bound.
    static int ClearDeviceGroups(int devId);
    // 0 when the main window reports at least one state, -2 when none.
    static int CheckGrouping(int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states);

    // Index of the first entry that points to the object; -1 for none or null.
    static int FindCtrl(const ObjectList& list, const DCtrl* object);
    // That index, or the object appended and its new index; -1 for null.
    static int FindOrAddCtrl(ObjectList& list, DCtrl* object);

    // The editor follows no device value: it attaches to a dispatcher only on
    // the GUI thread, where it lives (-1 elsewhere, nothing changed).
    int SetDispatcher(CDispatchBase* dispatcher) override;
    using CDispatchObject0::GetDispatcher;
    using CDispatchObject0::GetSubscriptions;
    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;

    // ---- The stored view: the "GUI-Objects" element of the system file
    // Every object of the list in order, each as its own element (device and
    // group objects give an empty text: they travel with their devices and
    // groups), consecutive ones separated by a line feed.
    std::string ToXml() const override;
    // Adds the objects of the element's children to the view, through the
    // kind registered for each child's name; unknown elements are skipped
    // with a log line. The pictures take their pixels from what is left of
    // PictureCodec::ViewPixels beside the view's other pictures: one past it
    // is left out, named in the log and the status bar, and the rest is read.
    // Refreshes the item list; 0, or -1 (nothing read) for more elements than
    // the view has room for beside its stored objects (MAX_VIEW_OBJECTS).
    int ParseXML(const pugi::xml_node& guiObjects) override;
    // Places a new object: appended to the list, added to the canvas, sized
    // at the current scale. The editor owns it from here.
    void AddObject(DCtrl* object);

    // ---- What a system file keeps of the view: the reader's bounds, held
    // on every way of adding, so that whatever is stored reads back whole.
    // The objects a system file stores: the free ones (texts, pictures, racks).
    int StoredObjectCount() const;
    // The pixels of the view's pictures, the object's own left out.
    long long PicturePixels(const DCtrl* except = nullptr) const;
    // Why `objects` more objects, or a picture of that size in place of the
    // one `replacing` shows, do not fit; empty when they do.
    QString RoomFor(int objects, QSize picture = QSize(), const DCtrl* replacing = nullptr) const;
    // The editor's answer for a picture object taking a picture of that
    // size: RoomFor, empty while there is no editor.
    static QString PictureRoom(const DCtrl* replacing, QSize picture);
    std::string StoreRefusal() const override;
    // Told when an addition does not fit (%1: the most objects).
    static inline const QString kViewFull =
        QStringLiteral("The device view already holds %1 objects, the most a system file keeps. Nothing was added.");
    // %1 x %2: the picture; %3: what the view's pictures may hold; %4: left.
    static inline const QString kPicturesFull =
        QStringLiteral("A picture of %1 x %2 pixels does not fit: the pictures of the device view may hold %3 pixels "
                       "together, and %4 are left. Nothing was added.");
    // Shows the refusal in a message box.
    void Refuse(const QString& text);

    // ---- Finding objects by device
    // The list index of the first live object with the device id; -1 for
    // none (free objects have no device: -1 finds nothing). Past the objects
    // for what the system's items hold without an object here.
    int FindByDevId(int devId) const override;
    // The editor's own object of the device id, never the system's items:
    // what shows a group must not remove the group it shows.
    DCtrl* FindObjectByDevId(int devId) const;
    bool RemoveObjectByDevId(int devId);
    std::vector<int> GetGuiParams(int devId) const override;
    // Makes the objects of the ids the canvas's selection, without telling
    // the main window; unknown ids keep the selection.
    void UpdateFromMap(const std::vector<int>& devIds) override;
    // Removes and destroys the first live object with the device id, and
    // the system items' record of it.
    void RemoveDevId(int devId) override;
    // Removes and destroys every object that shows no device (texts,
    // pictures, racks).
    void RemoveFreeObjects();
    // Refills the "Items" list: one row per object on the canvas that is not
    // a follower, in the canvas's order (Index, ctrl, Type, Name), the
    // canvas's selection selected.
    void RefreshItems();

    // ---- Device objects
    // A placed device's object comes from objectKinds' device kinds (a plain
    // box for a control type without one); the editor sets its identity.
    // The yes/no question of a device with a group table; unbound, Qt's box.
    std::function<bool(const std::string& text)> WhenAskYesNo;

    // Fetches the records of the enabled device types (WhenCommand code 1).
    void RefreshDeviceTypes();
    // The first record whose TypeName is the name and whose ControlType is a
    // known one; null when none.
    const CustomDeviceData* FindDeviceType(const std::string& typeName) const;
    // The object of a device of that type at the point (metres), placed and
    // listed; null for a record of no known control type.
    DCtrl* AddDeviceObject(const DeviceInfo& info, const CustomDeviceData& type, QPointF metres);
    // Places the object of a device of the system: at its stored place when
    // the parameters hold four words, else at (0, 0); none for a device whose
    // type has no record.
    void AddDeviceAt(const DeviceInfo& info, const std::vector<int>& guiParams) override;
    // A new device of the type at index (of deviceTypes) made through the
    // main window, and its object at the canvas point.
    void AddNewDeviceControlCB(QPoint p, int index);
    // The device's object at the canvas point, its group table settled with
    // the main window, and the objects of its related devices below it.
    void RebuildGroups(QPoint p, const DeviceInfo& info);
    // A text label and a picture at a point in metres.
    DCtrl* AddTextCtrl(QPointF metres);
    DCtrl* AddBitmapCtrl(QPointF metres);
    // A picture object with the picture, its top-left corner at the point.
    DCtrl* AddPicture(const QImage& picture, QPointF metres);
    // The free objects of a stored view's file ("GUI-Objects" element), each
    // moved by the point; the count added, -1 for a file that is no view
    // (nothing added).
    int AddObjectListFile(const QString& path, QPointF metres);
    // Lines up the objects: mode 1 side by side, mode 2 one below the other.
    void Arrange(const DParentCtrl::Selection* list, int mode);
    // Stacks the objects of the clicked device's related devices in a
    // direction (0 down, 1 up, 2 right, 3 left).
    void ArrangeChain(DCtrl* object, int direction);

    // ---- Toolbar, menus and events
    void BuildToolbar();
    // The toolbar entry with the text; null when none.
    QAction* ToolbarAction(const QString& text) const;
    // The "Add" menu for a canvas point, then the sheet's entries.
    void FillAddMenu(QMenu& menu, QPoint p);
    // The context menu's entries for the object (null: the sheet).
    void ContextMenu(QMenu* menu, DCtrl* object);
    // "Windows": the panes to show or hide, then the sheet's entries.
    void FillWindowsMenu(QMenu& menu);
    void OnObjectEvent(DCtrl& object, int code);
    void OnSelectionChanged(const DParentCtrl::Selection* selection);
    // The rows selected in "Items" become the canvas's selection, silently.
    void OnItemsSelect();
    // The sheet settings the property window reads and writes (operations
    // 1 to 18); other operations do nothing.
    void OnSheetCommand(int operation, int argument, double value, void* data);
    // A drop at a canvas point: a device or group of the main window (only
    // from this process: the data carries an id; a group shown already moves
    // there), an image, an image file or
    // a stored view's file. True when something was taken.
    bool DragAndDrop(QPoint p, const QMimeData& clip, bool fromThisProcess);

    // ---- Lookup, selection and removal
    bool HasDevId(int devId, int unused = 0) const;
    // The first live object with the old id takes the new one; the clipboard
    // and the selection are emptied. -1 (nothing changed) when none has it.
    int ChangeDevId(int oldId, int newId) override;
    // Flag 1 selects every object, other values none; the change is reported.
    void SelectAll(int flag);
    // The objects of the ids become the selection silently; none found keeps it.
    void SelectByDevIds(const std::vector<int>& devIds);
    // Free objects of the selection go; the device ids of the others go,
    // with the flag, to the main window, which removes the devices and, with
    // them, their objects.
    void RemoveSelected(int flag);
    // The user's "remove": a group leaves the system with its settings, so
    // the user is asked first (kRemoveGroupQuestion, the groups named); the
    // selection is removed only on Yes. Nothing is asked for a selection
    // without a group.
    void RemoveSelectedAsked();
    // %1: the selected groups' names, each in quotes.
    static inline const QString kRemoveGroupQuestion =
        QStringLiteral("Remove %1 from the system? The devices leave the group and its settings are lost.");
    // DeviceViewEditorOps: the system clearing.
    void ClearAll(bool clearGroupParams) override;
    // The objects of virtual devices and of ids the main window does not know.
    void RemoveVirtualDeviceObjects() override;
    std::set<int> GetShownDeviceIds() const override;
    void BindRemoveDevices(RemoveDevices remove) override;
    // The main window's state flag word of the device into word (WhenCommand
    // code 4); the command's result, -2 unbound, -1 without an editor.
    static int GetDeviceFlags(int devId, int& word);

    // The system's own view items keep what the editor shows no object for:
    // groups, and the records of found devices that are not placed (null: none).
    void UseSystemItems(SystemViewItems* items) { systemItems = items; }
    std::string FindGroupByUid(const DUID& id) override;
    void AddGroupControl(const GroupTableEntry& entry) override;
    void CreateGroupControl(const GroupInfo& info, const pugi::xml_node* element) override;
    void PlaceGroup(const GroupInfo& info) override;

    // ---- Group objects
    // A new group made through the main window (WhenAddEntry, asked with
    // the given id), its object at the point in metres: one channel, four
    // channels, or the default group (one channel, its values reset).
    DCtrl* AddGroup1CH(QPointF metres, int groupId);
    DCtrl* AddGroup4CH(QPointF metres, int groupId);
    DCtrl* AddDefaultGroup(QPointF metres, int groupId);
    // A group object at the canvas point for the group: kind 1 one channel,
    // kinds 2 and 4 four channels, other kinds nothing.
    void OnConnCtrl(QPoint p, const GroupInfo& group, int kind);
    // 1: the selection's group objects become the clipboard. 2: each live
    // clipboard object is copied; a copy of a group's object gets a group
    // of its own from the main window (none made: no copy). The copies
    // become the selection.
    void CopyPaste(int mode);
    // A copy lies this far right and down of its source (again for each copy
    // already there), so the user sees it and not the source under it.
    static constexpr float PasteStep = 0.25f;
    // Where a copy of the object goes: the first step beside it that no
    // object's top-left corner takes.
    QPointF PastePlace(const DCtrl& source) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Puts an object that is in the list on the canvas, sized at the current scale.
    void PlaceObject(DCtrl* object);
    // Removes the selection's free objects and hands its device ids, with
    // the further ones, to the remove callback.
    void RemoveSelectedWith(int flag, const std::vector<int>& moreIds);
    // The property pane shows the canvas's selection; later: once, after the
    // moves now under way (objects report a move before they make it).
    void ShowSelectionProperties(bool later);
    // Sizes the canvas to the sheet at the current scale and lays out the scroll area.
    void ApplyScale(float scale);
    // The group object of the id, placed and named, replacing an object
    // that already shows the id.
    DGroup* PlaceGroupObject(int channels, const _GroupInfoGui& record, int groupId, QPointF metres, QSizeF size,
                             const std::string& name);
    // A new group asked of the main window through WhenAddEntry (entry text
    // and type name set when given), its id and uid taken into the record,
    // then placed as PlaceGroupObject does.
    DGroup* MakeGroupObject(_GroupInfoGui& record, int groupId, const char* entryText, const char* typeName,
                            int channels, QPointF at, QSizeF size);
    // RebuildGroups for one device; visited holds the devices met so far.
    void RebuildGroupsFrom(QPoint p, const DeviceInfo& info, std::set<int>& visited);
    // A group command through WhenGroupCommand; its result, or -2 unbound.
    int GroupCommand(int command, _GROUP_COMMAND_PARAM& param);
    // A command on one channel of a device (join 0, leave 1) through the editor.
    static int ChannelGroupCommand(int command, int devId, const _GroupInfoGui& record, int channel);

    DParentCtrl* canvas = nullptr;
    AutoScrollerZy* scroller = nullptr;
    C3DView* view3d = nullptr;
    QTableWidget* itemsGrid = nullptr;
    PropertiesWindow* propsWindow = nullptr;
    QToolBar* toolbar = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* infoField = nullptr;
    QDockWidget* itemsDock = nullptr;
    QDockWidget* propsDock = nullptr;
    QDockWidget* view3dDock = nullptr;
    std::vector<QPointer<QShortcut>> zoomShortcuts;
    QByteArray initialState;
    bool dockInitDone = false;
    double zoomLevel = 1.0;
    double fitFloor = 1.0;
    float wheelZoom = 0; // 0: not used yet
    SystemViewItems* systemItems = nullptr;
    // RefreshItems selects rows itself: not a choice of the user's.
    bool refreshingItems = false;
    bool propertiesPending = false;
};
