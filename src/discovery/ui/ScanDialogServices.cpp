#include "discovery/ui/ScanDialogServices.h"

#include "discovery/ui/CreateRealDevicesDialogC.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

bool ShowScanMessage(const ScanDialogServices& services, QWidget* parent, const QString& title, const QString& text,
                     bool question)
{
    if (services.message)
        return services.message(title, text, question);
    if (question)
        return QMessageBox::warning(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
    return true;
}

std::unique_ptr<ScanConnectEngine> ConnectScanEngine(const ScanDialogServices& services, ScanEngineWindows& windows,
                                                     QWidget* dialog, QProgressBar* progress, bool createAfterScan)
{
    windows.SetScanDialog(dialog);
    windows.SetProgressSink([progress](int pos, int total) {
        progress->setRange(0, std::max(total, 1));
        progress->setValue(std::min(pos, progress->maximum()));
    });
    if (services.showNetworkView)
        windows.SetNetworkView(services.showNetworkView);
    if (services.devicesCreated)
        windows.SetCreationEnded(services.devicesCreated);
    ScanEngineConfig config = services.engine;
    config.createAfterScan = createAfterScan;
    return std::make_unique<ScanConnectEngine>(*services.pool, windows, config, services.timing);
}

bool AskUpdate(const ScanDialogServices& services, QWidget* parent, bool informIfUpdateRequired,
               const std::vector<DeviceInfo>& devices, scandialog::VersionCheck& versions, DeviceUpdater& updater)
{
    if (!informIfUpdateRequired || !scandialog::NeedsUpdate(devices, versions))
        return false;
    const QString text = "One or more devices need Preset, Speaker or Firmware Update.";
    bool update = false;
    if (services.message) {
        update = services.message("Update", text, true);
    } else {
        QMessageBox box(QMessageBox::Warning, "Update", text, QMessageBox::NoButton, parent);
        QPushButton* yes = box.addButton("Update", QMessageBox::AcceptRole);
        box.addButton("Cancel", QMessageBox::RejectRole);
        box.exec();
        update = box.clickedButton() == yes;
    }
    if (update)
        updater.Execute();
    return update;
}
