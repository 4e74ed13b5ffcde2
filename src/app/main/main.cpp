// The Veltano program. It takes no command-line options; the installation it
// runs on is the executable's folder, or the folder named by VELTANO_HOME.

#include "app/AppMain.h"
#include "app/QtAppPrompts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Veltano");
    QtAppPrompts prompts;
    StartupEnv env;
    env.prompts = &prompts;
    return GuiMainFn_(std::move(env));
}
