#include "library/ui/QtFwPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

std::string QtFwPrompts::ChooseConfigFile(const std::string& startDir)
{
    QFileDialog dlg(parent_, QString(), QString::fromStdString(startDir), "Firmware config files (*.cfg)");
    dlg.setDefaultSuffix("cfg");
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().front().toStdString();
}

void QtFwPrompts::ShowMessage(const std::string& text)
{
    QMessageBox::information(parent_, QString(), QString::fromStdString(text));
}
