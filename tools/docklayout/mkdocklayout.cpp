// Writes the installed default arrangement of the main window's dock panes
// (docklayoutDefault.dat) from the window itself, built offscreen, so the
// file always names the panes the program registers.
//
//   mkdocklayout <file>          writes the file (whole, through a temporary file)
//   mkdocklayout --check <file>  exit 0 when the file restores every pane and
//                                equals what the program makes today, else 1

#include "app/DockLayoutFile.h"
#include "app/Orvilla3.h"
#include "foundation/ManualGuiPump.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QDockWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// The window as the program builds it, without what opening it starts
// (loading job, timer, subscriptions): only its panes are wanted here.
class LayoutWindow : public Orvilla3 {
public:
    using Orvilla3::Orvilla3;
    void DockInit() override {}
};

class SilentPrompts : public AppPrompts {
public:
    void Information(const std::string& text) override { std::cerr << text << "\n"; }
    bool AskYesNo(const std::string&) override { return false; }
};

// The window is laid out at this size, so the file is the same on every machine.
constexpr int Width = 1280;
constexpr int Height = 800;

QByteArray MakeDefault(SilentPrompts& prompts)
{
    LayoutWindow w(prompts);
    w.resize(Width, Height);
    w.BuildDockPanes();
    w.Dock().ArrangeDefaultLayout();
    w.show();
    QApplication::processEvents();
    w.Dock().SaveNamedLayout("default");
    return w.Dock().DockLayoutBytes();
}

int Check(SilentPrompts& prompts, const std::string& path, const QByteArray& expected)
{
    DockLayoutFile file;
    if (!file.Load(path)) {
        std::cerr << "mkdocklayout: " << path << " is missing or damaged\n";
        return 1;
    }
    LayoutWindow w(prompts);
    w.resize(Width, Height);
    w.BuildDockPanes();
    if (!w.restoreState(file.current, 5)) {
        std::cerr << "mkdocklayout: " << path << " holds a state the window refuses\n";
        return 1;
    }
    for (const std::string& name : MainDock::PaneNames(false)) {
        QDockWidget* d = w.Dock().FindPane(name);
        if (!d || w.dockWidgetArea(d) == Qt::NoDockWidgetArea) {
            std::cerr << "mkdocklayout: pane " << name << " is not placed by " << path << "\n";
            return 1;
        }
    }
    if (file.Encode() != expected) {
        std::cerr << "mkdocklayout: " << path << " is out of date; run mkdocklayout " << path << "\n";
        return 1;
    }
    std::cout << "mkdocklayout: " << path << " is up to date\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!(argc == 2 || check) || (argc == 2 && argv[1][0] == '-')) {
        std::cerr << "usage: mkdocklayout [--check] <docklayoutDefault.dat>\n";
        return 2;
    }
    const std::string path = argv[argc - 1];
    QApplication app(argc, argv);
    // The window reads its settings from the program folder: an empty one
    // here, so no installation's settings change the panes.
    QTemporaryDir home;
    ManualGuiPump pump;
    SetProgramDirOverride(home.path().toStdString());
    SilentPrompts prompts;
    const QByteArray bytes = MakeDefault(prompts);
    if (check)
        return Check(prompts, path, bytes);
    DockLayoutFile file;
    std::string error;
    if (!file.Decode(bytes) || !file.Save(path, &error)) {
        std::cerr << "mkdocklayout: " << error << "\n";
        return 1;
    }
    std::cout << "mkdocklayout: wrote " << path << "\n";
    return 0;
}
