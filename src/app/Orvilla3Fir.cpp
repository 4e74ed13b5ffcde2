// Loading a device's FIR filter from a coefficient file, and setting it to
// bypass. The values go into the device's parameter model as one write of
// the whole coefficient object, which the device handler sends on.

#include "app/Orvilla3.h"
#include "app/core/FirImport.h"
#include "foundation/Log.h"
#include "model/CDispatchBase.h"

#include <QFileDialog>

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
    // One selector for the run, so it remembers the last folder.
    if (!firFileDialog) {
        firFileDialog = new QFileDialog(this, "Load FIR-Filter", QString::fromStdString(programFolder.string()));
        QStringList filters;
        for (const FirFileType& t : FirFileTypes())
            filters << QString("%1 (%2)").arg(t.label, t.pattern);
        firFileDialog->setNameFilters(filters);
        firFileDialog->setFileMode(QFileDialog::ExistingFile);
        firFileDialog->setAcceptMode(QFileDialog::AcceptOpen);
        firFileDialog->setDefaultSuffix("fir");
    }
    if (ExecDialog(*firFileDialog) != QDialog::Accepted || firFileDialog->selectedFiles().isEmpty())
        return false;
    choice.path = firFileDialog->selectedFiles().first().toStdString();
    choice.typeIndex = static_cast<int>(firFileDialog->nameFilters().indexOf(firFileDialog->selectedNameFilter()));
    return true;
}

int Orvilla3::LoadFirFilter(int devId, bool bank, int n)
{
    if (!ValidChannel(n))
        return -1;
    const std::uint32_t coefKey = FirCoefficientKey(bank, n);
    const int limit =
        FirTapLimit(bank, DeviceSystem::GetDispatcher().GetObjectMaxCount(static_cast<std::uint32_t>(devId), coefKey));
    FirFileChoice choice;
    if (!ChooseFirFile(choice))
        return -1;
    const auto& types = FirFileTypes();
    if (choice.typeIndex < 0 || choice.typeIndex >= static_cast<int>(types.size()))
        choice.typeIndex = static_cast<int>(types.size()) - 1; // an unknown type reads as "All files"
    std::vector<float> values;
    const FirReadStatus status =
        ReadFirFile(types[static_cast<std::size_t>(choice.typeIndex)].kind, choice.path, limit, values, true);
    if (status != FirReadStatus::Ok) {
        prompts.Information(status == FirReadStatus::TooManyTaps ? FirTapsErrorText : FirReadErrorText);
        return -1;
    }
    const auto dev = static_cast<std::uint32_t>(devId);
    if (CDispatchObject<float>::SendValue(dev, coefKey, values, 0, true) < 0)
        return -1;
    return CDispatchObject<char>::SendValue(dev, FirNameKey(bank, n), FirNameObject(FirFilterName(choice.path)),
                                            DF_FILL, true) < 0
               ? -1
               : 0;
}

int Orvilla3::BypassFir(int devId, bool bank, int n)
{
    if (!ValidChannel(n))
        return -1;
    const std::uint32_t coefKey = FirCoefficientKey(bank, n);
    const auto dev = static_cast<std::uint32_t>(devId);
    const int limit = FirTapLimit(bank, DeviceSystem::GetDispatcher().GetObjectMaxCount(dev, coefKey));
    if (limit > 0 && CDispatchObject<float>::SendValue(dev, coefKey, FirBypassCoefficients(limit), 0, true) < 0)
        return -1;
    return CDispatchObject<char>::SendValue(dev, FirNameKey(bank, n), FirNameObject("bypass"), DF_FILL, true) < 0 ? -1
                                                                                                                  : 0;
}
