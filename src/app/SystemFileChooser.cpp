#include "app/SystemFileChooser.h"

#include "foundation/ui/FileChooserColumns.h"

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
    const std::filesystem::path folder = c.lastFile.empty() ? c.startFolder : c.lastFile.parent_path();
    QFileDialog dlg(parent, title, QString::fromStdString(folder.string()));
    // The same dialog on every desktop: its default extension and file types
    // are what a bare typed name is completed with and filtered by.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    ShowWholeColumns(dlg);
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setNameFilters(c.NameFilters());
    dlg.setDefaultSuffix(c.defaultExtension);
    if (!c.lastFile.empty())
        dlg.selectFile(QString::fromStdString(c.lastFile.filename().string()));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    const QString chosen = dlg.selectedFiles().front();
    c.lastFile = chosen.toStdString();
    return chosen.toStdString();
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
