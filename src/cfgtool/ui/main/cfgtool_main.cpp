// The module configuration tool: one window over one module link.
#include "cfgtool/ConBase.h"
#include "cfgtool/ui/VORN3Config.h"
#include "foundation/ui/QtGuiThread.h"
#include "platform/ProgramDir.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtGuiThread gui;
    // The transport lives for the whole run; its threads are joined when it goes,
    // after the window (its receiver) is gone.
    ConBase transport;
    int rc;
    {
        VORN3Config window(transport);
        const auto state = GetProgramDir() / "data.dat";
        window.LoadState(state);
        window.show();
        rc = app.exec();
        window.StoreState(state);
    }
    return rc;
}
