// The module configuration tool: one window over one module link.
#include "cfgtool/ConBase.h"
#include "cfgtool/ui/VORN3Config.h"
#include "foundation/ui/QtGuiThread.h"
#include "foundation/ui/ToolStartCheck.h"
#include "foundation/ui/WindowCentring.h"
#include "foundation/ui/TypedNumber.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>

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
    // The transport lives for the whole run; its threads are joined when it goes,
    // after the window (its receiver) is gone.
    ConBase transport;
    int rc;
    {
        VORN3Config window(transport);
        const auto state = GetProgramDir() / "data.dat";
        window.LoadState(state);
        // Demonstrations against the emulator preset the module's address.
        if (const char* ip = std::getenv("CFGTOOL_IP"); ip && *ip)
            if (auto* edit = window.findChild<QLineEdit*>(QStringLiteral("IP")))
                edit->setText(QString::fromUtf8(ip));
        if (const char* port = std::getenv("CFGTOOL_PORT"); port && std::atoi(port) > 0)
            if (auto* edit = window.findChild<QSpinBox*>(QStringLiteral("EDITPORT")))
                edit->setValue(std::atoi(port));
        // Its message boxes and file choosers open over the tool's window.
        WindowCentring centring(window);
        window.show();
        rc = app.exec();
        window.StoreState(state);
    }
    return rc;
}
