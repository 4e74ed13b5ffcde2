#include "app/SystemFileChooser.h"

#include <QFileDialog>

QStringList SystemFileChooser::NameFilters() const
{
    QStringList out;
    for (const FileType& t : types)
        out << t.name + " (" + t.mask + ")";
    return out;
}

namespace {

std::string Run(SystemFileChooser& c, QWidget* parent, const QString& title, QFileDialog::AcceptMode mode)
{
    QFileDialog dlg(parent, title, QString::fromStdString(c.startFolder.string()));
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setNameFilters(c.NameFilters());
    dlg.setDefaultSuffix(c.defaultExtension);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().front().toStdString();
}

} // namespace

std::string SystemFileChooser::ChooseOpen(QWidget* parent, const QString& title)
{
    return Run(*this, parent, title, QFileDialog::AcceptOpen);
}

std::string SystemFileChooser::ChooseSave(QWidget* parent, const QString& title)
{
    return Run(*this, parent, title, QFileDialog::AcceptSave);
}
