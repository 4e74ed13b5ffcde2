#include "cfgtool/ui/QtToolPrompts.h"

#include "foundation/ui/FileChooserColumns.h"
#include "foundation/ui/LeastSize.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {
QString Filter(const FileType& t)
{
    return QString::fromStdString(t.name + " (" + t.mask + ")");
}
} // namespace

std::string QtToolPrompts::ChooseOpen(const FileType& type, const std::string& startDir)
{
    return QFileDialog::getOpenFileName(parent_, QString(), QString::fromStdString(startDir), Filter(type))
        .toStdString();
}

std::string QtToolPrompts::ChooseSave(const FileType& type, const std::string& startDir)
{
    QFileDialog dlg(parent_, QString(), QString::fromStdString(startDir), Filter(type));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QString::fromStdString(type.defaultExt));
    ShowWholeColumns(dlg);
    // Replacing an existing file is confirmed by the dialog itself.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().front().toStdString();
}

void QtToolPrompts::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::Information, QString(), QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    KeepRoomForTitle(box);
    box.exec();
}

bool QtToolPrompts::AskYesNo(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QString(), QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setTextFormat(Qt::PlainText);
    KeepRoomForTitle(box);
    return box.exec() == QMessageBox::Yes;
}
