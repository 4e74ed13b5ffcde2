// Loading a device's FIR filter from a coefficient file, and setting it to
// bypass. The values go into the device's parameter model as one write of
// the whole coefficient object, which the device handler sends on.

#include "app/Orvilla3.h"
#include "app/core/FirImport.h"
#include "foundation/Log.h"
#include "foundation/ui/FileChooserColumns.h"
#include "model/CDispatchBase.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

bool ValidChannel(int n)
{
    return n >= 0 && n < FirChannels;
}

} // namespace

bool Orvilla3::ChooseFirFile(FirFileChoice& choice)
{
    if (firFileChooser)
        return firFileChooser(choice);
    // A selector of its own each time, gone when it ends: a kept one keeps
    // its completion list, which its folder reader may still open after the
    // selector closed, and that list then takes every key and click meant for
    // the main window. The run remembers the type instead, and the settings
    // keep the folder across restarts: the first of the file dialogs'
    // folders is where the last coefficient file was chosen.
    std::filesystem::path folder = programFolder;
    std::error_code ec;
    if (!settings.fileSelFolders.empty() && std::filesystem::is_directory(settings.fileSelFolders.front(), ec))
        folder = settings.fileSelFolders.front();
    QFileDialog dialog(this, "Load FIR-Filter", QString::fromStdString(folder.string()));
    QStringList filters;
    for (const FirFileType& t : FirFileTypes())
        filters << QString("%1 (%2)").arg(t.label, t.pattern);
    dialog.setNameFilters(filters);
    if (!firFileFilter.isEmpty())
        dialog.selectNameFilter(firFileFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix("fir");
    ShowWholeColumns(dialog);
    const QPointer<QWidget> before = QApplication::activeWindow();
    const bool accepted = ExecDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // A path typed whole leaves the dialog's own folder where it was.
    settings.RememberFileFolder(
        (accepted ? QFileInfo(dialog.selectedFiles().first()).absolutePath() : dialog.directory().absolutePath())
            .toStdString());
    firFileFilter = dialog.selectedNameFilter();
    TakeKeyboardBack(before);
    if (!accepted)
        return false;
    choice.path = dialog.selectedFiles().first().toStdString();
    choice.typeIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return true;
}

void Orvilla3::TakeKeyboardBack(QWidget* active)
{
    // Whatever list the ended dialog left open would route the keys to
    // itself; the window the user opened the dialog from is the one they go
    // on working in.
    while (QWidget* popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    (active && active->isVisible() ? active : this)->activateWindow();
}

int Orvilla3::LoadFirFilter(int devId, bool bank, int n)
{
    if (!ValidChannel(n))
        return -1;
    const std::uint32_t coefKey = FirCoefficientKey(bank, n);
    const int limit =
        FirTapLimit(bank, System().GetDispatcher().GetObjectMaxCount(static_cast<std::uint32_t>(devId), coefKey));
    FirFileChoice choice;
    if (!ChooseFirFile(choice))
        return -1;
    const auto& types = FirFileTypes();
    if (choice.typeIndex < 0 || choice.typeIndex >= static_cast<int>(types.size()))
        choice.typeIndex = static_cast<int>(types.size()) - 1; // an unknown type reads as "All files"
    // The file says what it holds; the chosen type only names the width of
    // binary values whose file name does not.
    std::vector<float> values;
    FirReadProblem problem;
    const FirReadStatus status = ReadFirFileOfAnyKind(types[static_cast<std::size_t>(choice.typeIndex)].kind,
                                                      choice.path, limit, values, true, &problem);
    if (status != FirReadStatus::Ok) {
        const std::string message = FirReadMessage(status, problem);
        LogAt(LOG_INFO, "Orvilla3::LoadFirFilter: " + choice.path + ": " + message);
        prompts.Information(message);
        return -1;
    }
    const auto dev = static_cast<std::uint32_t>(devId);
    if (valueSignals->CDispatchObject<float>::SendValue(dev, coefKey, values, 0, true) < 0)
        return -1;
    return valueSignals->CDispatchObject<char>::SendValue(dev, FirNameKey(bank, n),
                                                          FirNameObject(FirFilterName(choice.path)), DF_FILL, true) < 0
               ? -1
               : 0;
}

int Orvilla3::BypassFir(int devId, bool bank, int n)
{
    if (!ValidChannel(n))
        return -1;
    const std::uint32_t coefKey = FirCoefficientKey(bank, n);
    const auto dev = static_cast<std::uint32_t>(devId);
    const int limit = FirTapLimit(bank, System().GetDispatcher().GetObjectMaxCount(dev, coefKey));
    if (limit > 0 &&
        valueSignals->CDispatchObject<float>::SendValue(dev, coefKey, FirBypassCoefficients(limit), 0, true) < 0)
        return -1;
    return valueSignals->CDispatchObject<char>::SendValue(dev, FirNameKey(bank, n), FirNameObject("bypass"), DF_FILL,
                                                          true) < 0
               ? -1
               : 0;
}
