#include "discovery/ui/ScanDialogServices.h"

#include "discovery/ui/CreateRealDevicesDialogC.h"
#include "foundation/LocalAdapters.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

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
    if (services.creating)
        windows.SetCreatingSink(services.creating);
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

QTableWidgetItem* ReadOnlyCell(const std::string& text)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

std::vector<scandialog::Adapter> FillAdapterTable(const ScanDialogServices& services, QTableWidget& table)
{
    const std::vector<std::string> texts = services.adapters ? services.adapters() : GetReachableIPAddresses();
    std::vector<scandialog::Adapter> adapters = scandialog::ParseAdapters(texts);
    table.clearContents();
    table.setRowCount(int(adapters.size()));
    for (int i = 0; i < int(adapters.size()); ++i) {
        const scandialog::Adapter& a = adapters[std::size_t(i)];
        table.setItem(i, 0, ReadOnlyCell(std::to_string(i)));
        table.setItem(i, 1, ReadOnlyCell(a.index));
        table.setItem(i, 2, ReadOnlyCell(a.ip));
        table.setItem(i, 3, ReadOnlyCell(a.netmask));
        table.setItem(i, 4, ReadOnlyCell(a.type));
    }
    return adapters;
}
