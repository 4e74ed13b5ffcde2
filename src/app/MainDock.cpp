#include "app/MainDock.h"
#include "app/DockLayoutFile.h"
#include "app/core/AppPrompts.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "foundation/Log.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* DockLayoutFileName = "docklayout.dat";
constexpr const char* DockLayoutDefaultFileName = "docklayoutDefault.dat";
// The tile column before any device is listed (the width of a tile), and the
// room left beside the tiles.
constexpr int kLeastTileColumn = 120;
constexpr int kListSlack = 8;
// The version of the window state in the dock files.
constexpr int DockStateVersion = 5;

struct PaneSpec {
    const char* name;
    int width;
    int height;
    bool always;
};
constexpr PaneSpec PaneSpecs[] = {
    {"DeviceList", 300, 200, true},
    {"DevManager", 600, 300, true},
    {"GroupManager", 600, 300, false},
    {"NewGroupManager", 800, 500, false},
};

// Keeps state under name, replacing an arrangement of that name.
void SetNamed(std::vector<std::pair<std::string, QByteArray>>& layouts, const std::string& name,
              const QByteArray& state)
{
    auto it = std::find_if(layouts.begin(), layouts.end(), [&](const auto& e) { return e.first == name; });
    if (it != layouts.end())
        it->second = state;
    else
        layouts.emplace_back(name, state);
}

} // namespace

MainDock::MainDock(QMainWindow& window_, AppPrompts& prompts_, std::filesystem::path folder_)
    : window(window_), prompts(prompts_), folder(std::move(folder_))
{
}

std::vector<std::string> MainDock::PaneNames(bool lite)
{
    std::vector<std::string> out;
    for (const PaneSpec& p : PaneSpecs)
        if (p.always || !lite)
            out.emplace_back(p.name);
    return out;
}

void MainDock::BuildPanes(QWidget* const (&content)[4])
{
    if (!panes.empty())
        return;
    for (int i = 0; i < 4; ++i) {
        const PaneSpec& p = PaneSpecs[i];
        if (!content[i])
            continue;
        auto* dock = new QDockWidget(QCoreApplication::translate("Orvilla3", p.name), &window);
        // The arrangement is saved and restored by these names: never change them.
        dock->setObjectName(p.name);
        content[i]->setMinimumSize(p.width, p.height);
        dock->setWidget(content[i]);
        panes.push_back(dock);
    }
    DockAllLeft();
}

QDockWidget* MainDock::FindPane(const std::string& name) const
{
    for (QDockWidget* d : panes)
        if (d->objectName().toStdString() == name)
            return d;
    return nullptr;
}

void MainDock::SetViewEditor(Orvilla3Test1* editor)
{
    viewEditor = editor;
    editorLayouts.clear();
    if (viewEditor)
        editorLayouts.emplace_back("default", viewEditor->InitialDockState());
}

void MainDock::DockAllLeft()
{
    for (QDockWidget* d : panes) {
        window.removeDockWidget(d);
        d->setFloating(false);
        window.addDockWidget(Qt::LeftDockWidgetArea, d, Qt::Vertical);
        d->show();
    }
}

void MainDock::ArrangeDefaultLayout()
{
    DockAllLeft();
    QDockWidget* manager = FindPane("DevManager");
    if (!manager)
        return;
    window.removeDockWidget(manager);
    window.addDockWidget(Qt::RightDockWidgetArea, manager);
    manager->show();
    for (const char* name : {"GroupManager", "NewGroupManager"})
        if (QDockWidget* d = FindPane(name)) {
            window.removeDockWidget(d);
            window.tabifyDockWidget(manager, d);
            d->show();
        }
    manager->raise();
    if (QDockWidget* list = FindPane("DeviceList"))
        window.resizeDocks({list, manager}, {300, 900}, Qt::Horizontal);
    fitDeviceList = true;
    fittedListWidth = -1;
    FitDeviceList();
}

void MainDock::FitDeviceList()
{
    QDockWidget* list = FindPane("DeviceList");
    QTreeWidget* tree = deviceTree;
    if (!fitDeviceList || !list || !tree || list->isFloating() || !list->isVisible() ||
        window.dockWidgetArea(list) != Qt::LeftDockWidgetArea)
        return;
    // The user moved the separator since: the width is theirs.
    if (fittedListWidth >= 0 && std::abs(list->width() - fittedListWidth) > 2) {
        fitDeviceList = false;
        return;
    }
    // The icon column, the widest tile, the tree's frame and a scroll bar's
    // room, and the dock's own margins around the tree.
    const QAbstractItemView& view = *tree;
    const int tiles = view.sizeHintForColumn(0) + std::max(view.sizeHintForColumn(1), kLeastTileColumn);
    const int need = tiles + tree->indentation() + 2 * tree->frameWidth() +
                     tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree) +
                     (list->width() - tree->width()) + kListSlack;
    const int width = std::max(need, list->minimumSizeHint().width());
    // Without a central widget the pane beside the list takes the rest: both
    // are given, or the window keeps sharing the width between them.
    QList<QDockWidget*> docks{list};
    QList<int> widths{width};
    for (QDockWidget* d : panes)
        if (d != list && !d->isFloating() && d->isVisible() && window.dockWidgetArea(d) == Qt::RightDockWidgetArea) {
            docks << d;
            widths << std::max(1, window.width() - width);
            break;
        }
    window.resizeDocks(docks, widths, Qt::Horizontal);
    // The width as laid out, once the layout has taken the change.
    fittedListWidth = -1;
    QTimer::singleShot(0, &window, [this] {
        if (QDockWidget* l = FindPane("DeviceList"); l && fitDeviceList)
            fittedListWidth = l->width();
    });
}

void MainDock::WindowResized()
{
    // A window that grows or shrinks keeps the list at its tiles' width.
    if (fitDeviceList) {
        fittedListWidth = -1;
        QTimer::singleShot(0, &window, [this] { FitDeviceList(); });
    }
}

bool MainDock::RestoreDockLayout()
{
    namedLayouts.clear();
    for (const char* name : {DockLayoutFileName, DockLayoutDefaultFileName}) {
        DockLayoutFile file;
        if (!file.Load(folder / name))
            continue;
        // A state that Qt refuses leaves the window as it was; the panes are
        // docked left again all the same, so no half-restored arrangement stays.
        if (!window.restoreState(file.current, DockStateVersion)) {
            LogAt(LOG_WARNING, std::string("Orvilla3::DockInit: ERROR damaged dock layout ") + name);
            DockAllLeft();
            continue;
        }
        for (const auto& [n, state] : file.named)
            namedLayouts.emplace_back(n.toStdString(), state);
        // The installed arrangement (the user has kept none of their own).
        fitDeviceList = std::string(name) == DockLayoutDefaultFileName;
        fittedListWidth = -1;
        return true;
    }
    DockAllLeft();
    return false;
}

QByteArray MainDock::DockLayoutBytes() const
{
    DockLayoutFile file;
    file.current = window.saveState(DockStateVersion);
    for (const auto& [name, state] : namedLayouts)
        file.Set(QString::fromStdString(name), state);
    if (file.Find("default").isNull())
        file.Set("default", file.current);
    return file.Encode();
}

bool MainDock::StoreDockLayout(std::string* error)
{
    StoreEditorLayout();
    DockLayoutFile file;
    file.Decode(DockLayoutBytes());
    return file.Save(folder / DockLayoutFileName, error);
}

void MainDock::SaveNamedLayout(const std::string& name)
{
    // The editor's panes are part of the arrangement the user names.
    if (viewEditor && FindPane("NewGroupManager"))
        SetNamed(editorLayouts, name, viewEditor->SaveDockState());
    SetNamed(namedLayouts, name, window.saveState(DockStateVersion));
}

bool MainDock::RestoreNamedLayout(const std::string& name)
{
    if (viewEditor && FindPane("NewGroupManager"))
        for (const auto& [n, s] : editorLayouts)
            if (n == name) {
                viewEditor->RestoreDockState(s);
                break;
            }
    for (const auto& [n, s] : namedLayouts)
        if (n == name) {
            if (!window.restoreState(s, DockStateVersion))
                return false;
            // The default arrangement fits the list to its tiles again.
            fitDeviceList = name == "default";
            fittedListWidth = -1;
            FitDeviceList();
            return true;
        }
    return false;
}

bool MainDock::RemoveNamedLayout(const std::string& name)
{
    std::erase_if(editorLayouts, [&](const auto& e) { return e.first == name; });
    return std::erase_if(namedLayouts, [&](const auto& e) { return e.first == name; }) > 0;
}

void MainDock::SaveLayoutAs()
{
    bool ok = false;
    const QString text = QInputDialog::getText(&window, QCoreApplication::translate("Orvilla3", "Save Layout"),
                                               QCoreApplication::translate("Orvilla3", "Layout name:"),
                                               QLineEdit::Normal, QString(), &ok)
                             .simplified();
    if (!ok || text.isEmpty())
        return;
    SaveNamedLayout(text.toStdString());
    // Written now, not only at the end of the run: a named arrangement is
    // the user's work and must not hang on a clean exit.
    std::string error;
    if (!StoreDockLayout(&error))
        prompts.Warning(error);
}

void MainDock::RemoveLayout(const std::string& name)
{
    if (!RemoveNamedLayout(name))
        return;
    std::string error;
    if (!StoreDockLayout(&error))
        prompts.Warning(error);
}

std::vector<std::string> MainDock::NamedLayouts() const
{
    std::vector<std::string> out;
    for (const auto& [n, s] : namedLayouts)
        out.push_back(n);
    return out;
}

bool MainDock::RestoreEditorLayout()
{
    if (!viewEditor || !FindPane("NewGroupManager"))
        return false;
    const std::filesystem::path path = folder / EditorLayoutFileName;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return false;
    DockLayoutFile file;
    // A damaged file leaves the panes as the editor docked them.
    if (!file.Load(path)) {
        LogAt(LOG_WARNING, std::string("Orvilla3Test1::DockInit: ERROR damaged dock layout ") + EditorLayoutFileName);
        return false;
    }
    if (!viewEditor->RestoreDockState(file.current)) {
        LogAt(LOG_WARNING, std::string("Orvilla3Test1::DockInit: ERROR damaged dock layout ") + EditorLayoutFileName);
        viewEditor->RestoreDockState(viewEditor->InitialDockState());
        return false;
    }
    for (const auto& [n, state] : file.named)
        SetNamed(editorLayouts, n.toStdString(), state);
    return true;
}

bool MainDock::StoreEditorLayout()
{
    // Without its pane (the Lite layout) the editor has no arrangement to keep.
    if (!viewEditor || !FindPane("NewGroupManager"))
        return false;
    DockLayoutFile file;
    file.current = viewEditor->SaveDockState();
    for (const auto& [name, state] : editorLayouts)
        file.Set(QString::fromStdString(name), state);
    std::string error;
    // A file that cannot be written is left as it was; the window's own
    // layout file reports write failures to the user.
    if (!file.Save(folder / EditorLayoutFileName, &error)) {
        LogAt(LOG_WARNING, "Orvilla3Test1: " + error);
        return false;
    }
    return true;
}
