#pragma once
// The screens of the running system: the device view and the monitor view of
// every device, and the screen of every group, each a copy of a template read
// from the installed GUI descriptions, bound to its device or group id.
//
// The screens live in the main window's two screen maps (device views and
// group screens in one, monitor views in the other), keyed by id; this class
// fills and empties them for the device system and hands the panes a page to
// show each screen in. A page only borrows its screen: removing the page
// gives the screen back, removing the screen leaves an empty page.
//
// A device's screens are copied from their template when their page is first
// seen, not when the device is added: a show of hundreds of devices would
// otherwise build hundreds of pages nobody looks at, each as large as its
// template. Until then the screen is empty and remembers what it is to show
// (its template, zoom and offline state); its controls pull the device's
// values when they are made.
//
// A built screen that leaves sight (its page goes behind another, the meter
// bridge closes) goes back to waiting once it is not among the few seen
// last: a show of hundreds of devices would otherwise keep every page the
// user ever looked at. What the page showed comes back from the device model
// when it is seen again; the page keeps its scroll position, the control
// that had its focus and the section its tabs showed. A screen holding an edit the user has not finished, or
// the keyboard focus, stays built.
//
// GUI thread only: screens are created, bound and destroyed there.

#include "system/DeviceSystemServices.h"
#include "system/GroupHandlerHost.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CFactory;
class DeviceControlMap;
class ObjectList;
class QScrollArea;
class QWidget;

class MainScreenMap : public ScreenMap {
public:
    // The template of a product's device view (kind 0) or monitor view
    // (kind 1) for the active access level; null when there is none.
    using DeviceTemplate = std::function<CFactory*(const std::string& productName, int kind, int typeId)>;
    // The template of a group type's screen; null when there is none.
    using GroupTemplate = std::function<CFactory*(int type, const std::string& typeName)>;

    MainScreenMap(DeviceControlMap& deviceViews, DeviceControlMap& monitorViews, DeviceTemplate deviceTemplate,
                  GroupTemplate groupTemplate);
    ~MainScreenMap() override;
    MainScreenMap(const MainScreenMap&) = delete;
    MainScreenMap& operator=(const MainScreenMap&) = delete;

    // ScreenMap
    bool BuildScreen(int devId, int which, const std::string& productName, int typeId) override;
    void ZoomScreen(int devId, double scale) override;
    void RemoveScreens(int devId) override;
    bool BuildGroupScreen(int groupid, const std::string& typeName, int type) override;
    GroupScreen* FindGroupScreen(int groupid) override;

    // The screen of an id: which 0 from the device views (devices and
    // groups), 1 from the monitor views. Find gives null when absent; Get
    // creates an empty screen then.
    CFactory* FindScreen(int id, int which) const;
    CFactory* GetScreen(int id, int which);

    // A new page showing the id's screen (scrolled when it is larger than
    // the page); null when the id has no screen. The caller owns the page.
    // The page builds its screen once it has been seen: shown in a window
    // that takes input, and still shown when the events of its showing have
    // run. While devices are being added (each page brought forward in turn,
    // the window taking no input) only the page left in front is built.
    QWidget* MakePage(int id, int which);

    // The device pages (which 0) and monitor views (which 1) kept built
    // beyond those in sight: the ones seen last.
    static constexpr int kKeptPages = 4;
    static constexpr int kKeptMonitors = 16;

    // Whether the device's screen waits to be copied from its template.
    bool IsPending(int id, int which) const { return pending_.count({id, which}) != 0; }
    // Copies a waiting screen from its template now, with its zoom and its
    // device's offline state, and binds it; nothing when it does not wait.
    void BuildPending(int id, int which);
    // A device's object list, for the flags of its objects when its live
    // values are hidden on a screen built while it is offline.
    using ObjectSource = std::function<const ObjectList*(int devId)>;
    void SetObjectSource(ObjectSource source) { objectSource_ = std::move(source); }
    // Told when a device's screen has been built late, so what the device's
    // handler pushed into its controls before (lists, tables) reaches them.
    using BuiltSink = std::function<void(int devId)>;
    void SetBuiltSink(BuiltSink sink) { builtSink_ = std::move(sink); }

    // The group pane's screen area: it shows the screen of the group whose
    // key is given (none for 0 or a group without a screen).
    // What the page of an offline device says across its top.
    static constexpr const char* kOfflineNotice =
        "Offline: the device is not connected. Its live values are not shown; the settings are the last known.";
    // Shows or hides, on the device's screens, the controls that show what
    // the device reports while it runs (meters, read-only measured values):
    // while the device is offline they would show stale values; its page
    // then carries the offline notice. objects: the device's object list, for
    // the objects' flags (null: meters only).
    void ShowLiveValues(int devId, bool shown, const ObjectList* objects);

    void SetGroupArea(QScrollArea* area) { groupArea_ = area; }
    void ShowGroupScreen(int groupid);
    int GetShownGroup() const { return shownGroup_; }

private:
    DeviceControlMap& Map(int which) const { return which == 0 ? deviceViews_ : monitorViews_; }
    // Copies the template into the id's cleared screen and binds it; false
    // without a template (the screen stays empty).
    bool Fill(int id, int which, const CFactory* tmpl);
    // The screen's least size: what its objects take at the present zoom.
    static void FitToObjects(CFactory& screen);
    // Hides the live-value controls of one of the device's screens.
    void HideLiveValues(int devId, CFactory& screen, const ObjectList* objects);

    struct PendingScreen {
        std::string productName;
        int typeId = 0;
    };
    using Key = std::pair<int, int>; // (id, which)
    // The page's screen came into sight: it is the one seen last.
    void Seen(int id, int which);
    // Every built device screen out of sight and not among the ones seen
    // last goes back to waiting.
    void ReleaseUnseen(int which);
    // False (nothing done) when the screen is in sight, holds the focus or
    // an edit not yet finished.
    bool Release(int id, int which);
    // After a rebuild: the scroll position and focus the page had.
    void RestoreView(const Key& key, CFactory& screen);
    struct ViewState {
        int x = 0, y = 0;
        // The object whose control held the page's focus (its place among
        // the screen's objects, which a copy of the template keeps, and its
        // name); -1 for none.
        int focusObject = -1;
        std::string focusName;
        // Within the object's control, the widget that had it (-1: the
        // control itself), by its place among the control's widgets.
        int focusPart = -1;
        // The section each tab object bound to no device object showed, by
        // the object's place among the screen's objects: nothing else holds
        // it (a bound one follows the device's value).
        std::vector<std::pair<int, int>> tabPages;
    };

    DeviceControlMap& deviceViews_;
    DeviceControlMap& monitorViews_;
    DeviceTemplate deviceTemplate_;
    GroupTemplate groupTemplate_;
    // The group screens as the group handlers see them, by group id.
    std::map<int, std::unique_ptr<GroupScreen>> groupScreens_;
    QScrollArea* groupArea_ = nullptr;
    int shownGroup_ = 0;
    // The controls ShowLiveValues hid, by device id: only these come back.
    std::map<int, std::vector<QPointer<QWidget>>> hiddenLive_;
    // The devices whose live values are hidden now.
    std::set<int> offline_;
    // The device screens not yet copied, by (device id, which).
    std::map<std::pair<int, int>, PendingScreen> pending_;
    // What every device screen is made of, built or waiting.
    std::map<Key, PendingScreen> made_;
    // The built device screens, the one seen last first.
    std::vector<Key> recent_;
    // The views of released screens, until they are built again.
    std::map<Key, ViewState> views_;
    static constexpr int kTrimDelayMs = 1000;
    bool trimQueued_ = false;
    ObjectSource objectSource_;
    BuiltSink builtSink_;
    // Pages may outlive this map; they ask it only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
