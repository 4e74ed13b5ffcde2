#include "library/ui/QtFwPrompts.h"

#include "foundation/ui/FileChooserColumns.h"
#include "foundation/ui/LeastSize.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// The title every message of the update carries: it says what the message
// is about, and the box keeps room for it beside a text as short as
// "Update Done".
constexpr const char* kMessageTitle = "Firmware Update";
} // namespace

std::string QtFwPrompts::ChooseConfigFile(const std::string& start, const std::string& title)
{
    const QFileInfo at(QString::fromStdString(start));
    QFileDialog dlg(parent_, QString::fromStdString(title), at.isFile() ? at.absolutePath() : at.filePath(),
                    "Firmware config files (*.cfg)");
    // Qt's own chooser on every desktop, so the title and the offered file
    // are the ones given here.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    ShowWholeColumns(dlg);
    dlg.setDefaultSuffix("cfg");
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (at.isFile())
        dlg.selectFile(at.fileName());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().front().toStdString();
}

void QtFwPrompts::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::Information, kMessageTitle, QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    KeepRoomForTitle(box);
    box.exec();
}
