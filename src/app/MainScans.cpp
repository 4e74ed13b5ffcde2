#include "app/MainScans.h"
#include "app/Orvilla3.h"
#include "app/core/UserSettings.h"
#include "discovery/ScanDialogRules.h"
#include "discovery/ui/EasyScanC.h"
#include "discovery/ui/ScanDialog2C.h"
#include "foundation/Log.h"

namespace {

// The range scan's addresses, kept in config.bin.
class ScanRange final : public scandialog::ScanRangeSettings {
public:
    explicit ScanRange(UserSettings& s) : settings(s) {}
    std::string FromText() const override { return settings.scanFirstAddress; }
    std::string ToText() const override { return settings.scanLastAddress; }
    void SetRange(const std::string& from, const std::string& to) override
    {
        settings.scanFirstAddress = from;
        settings.scanLastAddress = to;
    }

private:
    UserSettings& settings;
};

} // namespace

MainScans::MainScans(Orvilla3& main_) : main(main_), scanRange(std::make_unique<ScanRange>(main_.Settings())) {}

MainScans::~MainScans() = default;

void MainScans::BuildScanDialogs()
{
    if (rangeScanDlg)
        return;
    const ScanDialogServices services = main.ScanServices();
    rangeScanDlg = std::make_unique<ScanDialog2C>(services, &main);
    rangeScanDlg->SetSettings(scanRange.get());
    fastScanDlg = std::make_unique<EasyScanC>(services, &main);
}

void MainScans::ScanNetworkCB()
{
    BuildScanDialogs();
    if (main.Settings().liteMode) {
        fastScanDlg->Execute();
        return;
    }
    rangeScanDlg->Execute();
    LogAt(LOG_DEBUG, "Orvilla3::ScanNetworkCB: DOne");
}

void MainScans::Close()
{
    rangeScanDlg.reset();
    fastScanDlg.reset();
}
