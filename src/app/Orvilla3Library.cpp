// The main window's library editor: its device-type lists, built by the
// start-up job, and Tools > "Edit Library".

#include "app/Orvilla3.h"

#include "app/core/ManufacturerIdentity.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "library/LibraryTypeLists.h"
#include "library/ui/LibraryDialogC.h"
#include "library/ui/QtLibraryPrompts.h"

#include <chrono>
#include <future>
#include <memory>

LibraryDialogC& Orvilla3::GetLibraryDialog()
{
    if (!libraryDialog) {
        LibraryContext context;
        context.isDebugMode = [] { return Orvilla3::IsDebugMode(); };
        context.isManufacturerMode = [] { return Orvilla3::IsManufacturerMode(); };
        context.fileKey = [] { return g_GuiFileKey; };
        context.programFolder = [this] { return programFolder; };
        // The templates are complete once the start-up job has read them;
        // the editor only reads them afterwards, from the GUI thread.
        context.templates = [this] { return &System().GetDispatcher().templates; };
        libraryDialog = new LibraryDialogC(
            std::move(context),
            [this](const std::string& text, int ms, int style) {
                SetStatus(text, ms, QtLibraryPrompts::StatusRgb(style));
            },
            this);
    }
    return *libraryDialog;
}

void Orvilla3::InitLibrary()
{
    std::vector<LibraryProduct> products;
    for (int i = 0; i < productNames.GetCount(); ++i)
        products.push_back({productNames[i].Type, productNames[i].ProductName});
    LibraryAccess access;
    access.manufacturer = IsManufacturerMode();
    access.userCanEditPresetLibrary = settings.userCanEditPresetLibrary;
    access.userCanEditSpeakerLibrary = settings.userCanEditSpeakerLibrary;
    access.isSuperUserType = [](const std::string& name) { return Orvilla3::IsSuperUserType(name); };
    auto lists = std::make_shared<const LibraryTypeLists>(BuildLibraryTypeLists(products, access));

    // The window takes the finished lists in one step on the GUI thread, so
    // it never shows half of them.
    if (!RunOnGuiAndWait([this, lists] { GetLibraryDialog().InitLibrary(*lists); }, &guiSteps))
        LogAt(LOG_WARNING, "Orvilla3::InitLibrary: ERROR the GUI thread did not take the lists in time");
}

void Orvilla3::EditLibrary()
{
    LibraryDialogC& dlg = GetLibraryDialog();
    dlg.exec();
}
