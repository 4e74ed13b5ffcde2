// The installation's default libraries and firmware images: the scan the
// start-up job runs once, and the overview window of the Tools menu.

#include "app/Orvilla3.h"

#include "app/core/ManufacturerIdentity.h"
#include "library/ui/LibraryInfoDlg.h"

void Orvilla3::InitLibraryInfo()
{
    LibraryInfoContext c;
    c.isDebugMode = [] { return Orvilla3::IsDebugMode(); };
    c.fileKey = [] { return g_GuiFileKey; };
    c.programFolder = [this] { return programFolder; };
    // Read on the start-up job right after it loaded the table.
    c.products = [this] {
        std::vector<std::pair<std::string, int>> out;
        for (int i = 0; i < productNames.GetCount(); ++i)
            out.emplace_back(productNames[i].ProductName, productNames[i].Type);
        return out;
    };
    c.withTemplates = [this](const std::function<void(const DeviceObjectMap&)>& fn) {
        CDispatchBase& d = System().GetDispatcher();
        auto g = d.Lock();
        fn(d.templates);
    };
    c.dspTypeName = [this](int type) { return GetDspTypeName(type); };
    // From the start-up job: shown on the GUI thread, the job waits for the user.
    c.information = [this](const std::string& text) { ShowNotice(text); };
    libraryInfo.SetContext(std::move(c));
}

void Orvilla3::ShowLibraryOverview()
{
    if (!libraryInfoDlg)
        libraryInfoDlg = std::make_unique<LibraryInfoDlg>(libraryInfo, this);
    // No rescan: the window shows what the start-up scan published.
    libraryInfoDlg->Fill();
    libraryInfoDlg->exec();
}
