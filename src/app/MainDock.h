#pragma once
// The main window's dock panes and their arrangements: the panes by their
// stable names, the installed default arrangement with the device list fitted
// to its tiles, the named arrangements of the Windows menu, and the two dock
// files (the window's and the device view editor's) beside the program. The
// window makes the panes' contents and owns this part. GUI thread only.

#include <QByteArray>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class AppPrompts;
class Orvilla3Test1;
class QDockWidget;
class QMainWindow;
class QTreeWidget;
class QWidget;

class MainDock {
public:
    // The editor's dock file beside the program.
    static constexpr const char* EditorLayoutFileName = "docklayout2.dat";

    // window: the panes' owner; folder: where the dock files lie.
    MainDock(QMainWindow& window, AppPrompts& prompts, std::filesystem::path folder);

    // The dock panes by their stable object names, in registration order:
    // "DeviceList", "DevManager", then outside the lite layout "GroupManager"
    // and "NewGroupManager".
    static std::vector<std::string> PaneNames(bool lite);
    // Makes the panes of the names above around their contents (in that
    // order; a null content has no pane) and docks every one at the left.
    void BuildPanes(QWidget* const (&content)[4]);
    bool HasPanes() const { return !panes.empty(); }
    const std::vector<QDockWidget*>& Panes() const { return panes; }
    // The pane of that name once the panes were built, else null.
    QDockWidget* FindPane(const std::string& name) const;
    // The tree whose tiles the device list is fitted to.
    void SetDeviceTree(QTreeWidget* tree) { deviceTree = tree; }
    // The device view editor, whose panes are part of every named arrangement
    // (null: none); its own default arrangement is named "default".
    void SetViewEditor(Orvilla3Test1* editor);

    void DockAllLeft();
    // The installed default arrangement: the device list at the left, the
    // managers tabbed beside it with the device manager in front.
    void ArrangeDefaultLayout();
    // In the default arrangement the device list is as wide as its tiles
    // need and the pages take the rest; a width the user set is kept.
    void FitDeviceList();
    // The window's size changed: the list keeps its tiles' width.
    void WindowResized();

    // Named arrangements (the Windows menu's; "default" among them).
    void SaveNamedLayout(const std::string& name);
    bool RestoreNamedLayout(const std::string& name);
    // False when there is none of that name.
    bool RemoveNamedLayout(const std::string& name);
    std::vector<std::string> NamedLayouts() const;
    // The Windows menu's "Save Layout...": asks for a name, keeps the current
    // arrangement under it and writes the dock file at once.
    void SaveLayoutAs();
    // "Remove Layout": forgets the arrangement and writes the dock file at once.
    void RemoveLayout(const std::string& name);

    // The dock file's content for the current arrangement and the named ones.
    QByteArray DockLayoutBytes() const;
    // Reads the user's dock file, else the installed one; false (the panes
    // docked left) when neither restores.
    bool RestoreDockLayout();
    // Writes the dock file whole, and the editor's beside it.
    bool StoreDockLayout(std::string* error);
    bool RestoreEditorLayout();
    bool StoreEditorLayout();

private:
    QMainWindow& window;
    AppPrompts& prompts;
    std::filesystem::path folder;
    std::vector<QDockWidget*> panes;
    QTreeWidget* deviceTree = nullptr;
    Orvilla3Test1* viewEditor = nullptr;
    // The named arrangements of the dock file, and the editor's of its own.
    std::vector<std::pair<std::string, QByteArray>> namedLayouts;
    std::vector<std::pair<std::string, QByteArray>> editorLayouts;
    // FitDeviceList's state: on while the default arrangement holds, the
    // width it gave the list (-1 none yet).
    bool fitDeviceList = false;
    int fittedListWidth = -1;
};
