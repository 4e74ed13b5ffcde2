// The dock arrangement file (docklayout.dat and the installed default): the
// file decoded (its digest checked before any state is trusted), then every
// arrangement in it restored on a main window with the program's panes, as
// the Windows menu restores them.
#include "FuzzSeeds.h"
#include "QtFuzz.h"

#include "app/DockLayoutFile.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The panes of the main window by the names the file's states know them by.
struct Window {
    QMainWindow main;
    Window()
    {
        main.setCentralWidget(new QLabel("screens"));
        for (const char* name : {"DeviceList", "DevManager", "GroupManager", "NewGroupManager", "GroupView",
                                 "DeviceViewEditor", "MonitorList"}) {
            auto* dock = new QDockWidget(name, &main);
            dock->setObjectName(name);
            dock->setWidget(new QLabel(name));
            main.addDockWidget(Qt::LeftDockWidgetArea, dock);
        }
        main.resize(800, 600);
    }
};

Window* window = nullptr;
// The version of the window state the program writes.
constexpr int kStateVersion = 5;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    window = new Window;
    std::ifstream in(std::string(VELTANO_DATA_DIR) + "/docklayoutDefault.dat", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    DockLayoutFile two;
    two.current = window->main.saveState(kStateVersion);
    two.Set("default", two.current);
    const QByteArray written = two.Encode();
    WriteSeedsIfAsked("docklayout", {s.str(), written.toStdString()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DockLayoutFile file;
    if (!file.Decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    window->main.restoreState(file.current, kStateVersion);
    for (const auto& [name, state] : file.named) {
        (void)file.Find(name);
        window->main.restoreState(state, kStateVersion);
    }
    (void)file.Encode();
    RunFuzzEvents();
    return 0;
}
