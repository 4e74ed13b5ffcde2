#include "devices/ui/HandlerQtDialogs.h"

#include "foundation/ui/FileChooserColumns.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

std::optional<std::filesystem::path> HandlerQtDialogs::ChooseFile(const FileDialogSpec& spec)
{
    QFileDialog dialog(parent_, QString::fromStdString(spec.title), QString::fromStdString(spec.folder.string()));
    // One dialog look on every platform, and one the offscreen tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    ShowWholeColumns(dialog);
    dialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(spec.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromStdString(spec.typeName + " (" + spec.patterns + ")"));
    if (!spec.proposedName.empty())
        dialog.selectFile(QString::fromStdString(spec.proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void HandlerQtDialogs::ShowMessage(const std::string& title, const std::string& text, const std::string& button)
{
    QMessageBox box(parent_);
    box.setWindowTitle(QString::fromStdString(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    box.addButton(QString::fromStdString(button.empty() ? "OK" : button), QMessageBox::AcceptRole);
    box.exec();
}

bool HandlerQtDialogs::AskYesNo(const std::string& title, const std::string& text)
{
    QMessageBox box(parent_);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QString::fromStdString(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}
