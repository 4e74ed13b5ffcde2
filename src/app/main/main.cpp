// The Veltano program. It takes no command-line options; the installation it
// runs on is the executable's folder, or the folder named by VELTANO_HOME.

#include "app/AppMain.h"
#include "app/Orvilla3.h"
#include "app/QtAppPrompts.h"

#include <QApplication>
#include <QClipboard>

#include <memory>

int main(int argc, char** argv)
{
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName("Veltano");
    QtAppPrompts prompts;
    StartupEnv env;
    env.prompts = &prompts;
    // The process ends right after the program's end: the closed main
    // window is kept to the end instead of being freed block by block.
    std::unique_ptr<Orvilla3> closedWindow;
    env.keepUntilProcessEnd = [&closedWindow](std::unique_ptr<Orvilla3> w) { closedWindow = std::move(w); };
    const int code = GuiMainFn_(std::move(env));
    // Text the user copied here stays on the desktop's clipboard: the toolkit
    // hands it to the clipboard manager as it goes. Otherwise the toolkit,
    // the windows and the devices' models are not taken down one by one
    // after the program has ended its work. The toolkit goes after the
    // windows it serves, as in any orderly end.
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        closedWindow.reset();
        app.reset();
    }
    EndProcess(code);
}
