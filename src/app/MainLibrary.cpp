#include "app/MainLibrary.h"
#include "app/MainInstalled.h"
#include "app/Orvilla3.h"

#include "app/core/ManufacturerIdentity.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "library/LibraryTypeLists.h"
#include "library/ui/LibraryDialogC.h"
#include "library/ui/LibraryInfoDlg.h"
#include "library/ui/QtLibraryPrompts.h"

#include <chrono>
#include <future>
#include <memory>

MainLibrary::MainLibrary(Orvilla3& main_) : main(main_) {}

MainLibrary::~MainLibrary() = default;

LibraryContext MainLibrary::Context() const
{
    LibraryContext context;
    context.isDebugMode = [] { return Orvilla3::IsDebugMode(); };
    context.isManufacturerMode = [] { return Orvilla3::IsManufacturerMode(); };
    context.fileKey = [] { return g_GuiFileKey; };
    Orvilla3& m = main;
    context.programFolder = [&m] { return m.GetProgramFolder(); };
    // The templates are complete once the start-up job has read them; the
    // editor and the mixer only read them afterwards, on the GUI thread.
    context.templates = [&m] { return &m.System().GetDispatcher().templates; };
    return context;
}

QtLibraryPrompts::StatusFn MainLibrary::StatusSink() const
{
    Orvilla3& m = main;
    return
        [&m](const std::string& text, int ms, int style) { m.SetStatus(text, ms, QtLibraryPrompts::StatusRgb(style)); };
}

LibraryDialogC& MainLibrary::GetLibraryDialog()
{
    if (!libraryDialog)
        libraryDialog = new LibraryDialogC(Context(), StatusSink(), &main);
    return *libraryDialog;
}

void MainLibrary::InitLibrary()
{
    std::vector<LibraryProduct> products;
    const PRODUCTNAMES& productNames = main.Installed().GetProductNames();
    for (int i = 0; i < productNames.GetCount(); ++i)
        products.push_back({productNames[i].Type, productNames[i].ProductName});
    LibraryAccess access;
    access.manufacturer = Orvilla3::IsManufacturerMode();
    access.userCanEditPresetLibrary = main.Settings().userCanEditPresetLibrary;
    access.userCanEditSpeakerLibrary = main.Settings().userCanEditSpeakerLibrary;
    access.isSuperUserType = [](const std::string& name) { return Orvilla3::IsSuperUserType(name); };
    auto lists = std::make_shared<const LibraryTypeLists>(BuildLibraryTypeLists(products, access));

    // The window takes the finished lists in one step on the GUI thread, so
    // it never shows half of them.
    if (!RunOnGuiAndWait([this, lists] { GetLibraryDialog().InitLibrary(*lists); }, &main.guiSteps))
        LogAt(LOG_WARNING, "MainLibrary::InitLibrary: ERROR the GUI thread did not take the lists in time");
}

void MainLibrary::EditLibrary()
{
    LibraryDialogC& dlg = GetLibraryDialog();
    dlg.exec();
}

void MainLibrary::InitLibraryInfo()
{
    LibraryInfoContext c;
    c.isDebugMode = [] { return Orvilla3::IsDebugMode(); };
    c.fileKey = [] { return g_GuiFileKey; };
    c.programFolder = [this] { return main.GetProgramFolder(); };
    // Read on the start-up job right after it loaded the table.
    c.products = [this] {
        std::vector<std::pair<std::string, int>> out;
        const PRODUCTNAMES& productNames = main.Installed().GetProductNames();
        for (int i = 0; i < productNames.GetCount(); ++i)
            out.emplace_back(productNames[i].ProductName, productNames[i].Type);
        return out;
    };
    c.withTemplates = [this](const std::function<void(const DeviceObjectMap&)>& fn) {
        CDispatchBase& d = main.System().GetDispatcher();
        auto g = d.Lock();
        fn(d.templates);
    };
    c.dspTypeName = [this](int type) { return main.Installed().GetDspTypeName(type); };
    // From the start-up job: shown on the GUI thread, the job waits for the user.
    c.information = [this](const std::string& text) { main.ShowNotice(text); };
    libraryInfo.SetContext(std::move(c));
}

void MainLibrary::ShowLibraryOverview()
{
    if (!libraryInfoDlg)
        libraryInfoDlg = std::make_unique<LibraryInfoDlg>(libraryInfo, &main);
    // No rescan: the window shows what the start-up scan published.
    libraryInfoDlg->Fill();
    libraryInfoDlg->exec();
}
