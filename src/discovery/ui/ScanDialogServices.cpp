#include "discovery/ui/ScanDialogServices.h"

#include <QMessageBox>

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
