#include "library/ui/QtLibraryPrompts.h"

#include "foundation/ui/FileChooserColumns.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A box whose text is shown as plain text: file contents and paths are
// never read as markup.
int RunBox(QWidget* parent, QMessageBox::Icon icon, const std::string& text, const std::vector<const char*>& buttons)
{
    QMessageBox box(parent);
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    std::vector<QPushButton*> made;
    for (size_t i = 0; i < buttons.size(); ++i)
        made.push_back(box.addButton(QString::fromUtf8(buttons[i]),
                                     i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return static_cast<int>(i);
    return static_cast<int>(buttons.size()) - 1;
}

QString DefaultSuffix(const std::string& defaultExt)
{
    std::string s = defaultExt;
    if (s.rfind("*.", 0) == 0)
        s = s.substr(2);
    return QString::fromStdString(s);
}

} // namespace

void QtLibraryPrompts::Exclamation(const std::string& text)
{
    RunBox(parent_, QMessageBox::Warning, text, {"Ok"});
}

void QtLibraryPrompts::PromptOK(const std::string& text)
{
    RunBox(parent_, QMessageBox::Information, text, {"Ok"});
}

bool QtLibraryPrompts::AskYesNo(const std::string& text)
{
    return RunBox(parent_, QMessageBox::Question, text, {"Yes", "No"}) == 0;
}

bool QtLibraryPrompts::AskOkCancel(const std::string& text)
{
    return RunBox(parent_, QMessageBox::Question, text, {"Ok", "Cancel"}) == 0;
}

std::optional<std::filesystem::path> QtLibraryPrompts::ChooseFile(const LibraryFileSpec& spec)
{
    QFileDialog dialog(parent_, QString::fromStdString(spec.title), QString::fromStdString(spec.folder.string()));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    ShowWholeColumns(dialog);
    dialog.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(spec.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromStdString(spec.typeName + " (" + spec.patterns + ")"));
    if (!spec.defaultExt.empty())
        dialog.setDefaultSuffix(DefaultSuffix(spec.defaultExt));
    if (!spec.proposedName.empty())
        dialog.selectFile(QString::fromStdString(spec.proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void QtLibraryPrompts::SetStatus(const std::string& text, int ms, int style)
{
    if (status_)
        status_(text, ms, style);
}
