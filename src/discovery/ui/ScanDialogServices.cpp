#include "discovery/ui/ScanDialogServices.h"

#include <QMessageBox>
#include <QPushButton>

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
