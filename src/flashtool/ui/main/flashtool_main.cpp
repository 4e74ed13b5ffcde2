// The flashing tool: one window over one module link.
#include "flashtool/ui/KavroConfig.h"
#include "foundation/ui/QtGuiThread.h"
#include "foundation/ui/ToolStartCheck.h"
#include "foundation/ui/WindowCentring.h"
#include "foundation/ui/TypedNumber.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Numbers show with the dot, as the module's own texts and the program's do.
    TypedNumber::UseProgramLocale();
    QtGuiThread gui;
    if (!ToolSettingsServe())
        return 1;
    int rc;
    {
        KavroConfig window;
        // Demonstrations against the emulator preset the module's address.
        if (const char* ip = std::getenv("FLASHTOOL_IP"); ip && *ip)
            window.IP->setText(QString::fromUtf8(ip));
        const auto state = GetProgramDir() / "data.dat";
        window.LoadState(state);
        // Its message boxes and file choosers open over the tool's window.
        WindowCentring centring(window);
        window.show();
        rc = app.exec();
        window.StoreState(state);
    }
    return rc;
}
