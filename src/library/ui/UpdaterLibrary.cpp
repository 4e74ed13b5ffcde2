// The updater's library run: the default preset ("Library") or speaker
// ("Speaker") library of each marked device's type written into the device.
//
// Threads. "Library" and "Speaker" collect the devices on the GUI thread and
// queue one job on the main window's worker pool. That job serves the devices
// from a private pool (ten threads, and the job's own thread helps), so up to
// eleven devices receive their library at once. The dumps never touch a
// widget: rows change through SetState/SetProgress, which post themselves,
// and the registry is read on the GUI thread. The handlers' model writes made
// from these threads skip the object subscribers and queue their keys for
// the GUI thread.

#include "library/ui/UpdaterC.h"

#include "devices/CDeviceHandler.h"
#include "foundation/CoWork.h"
#include "foundation/Log.h"
#include "library/LibraryInfoC.h"
#include "model/ObjectKey.h"
#include "system/DeviceSystem.h"

#include <QMessageBox>
#include <QTableWidget>
#include <QThread>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

const QColor kSkippedColour(255, 0, 0);
// The row of a marked device that was offline when the run started.
const QString kSkippedOffline = QStringLiteral("SKIPPED (offline)");

} // namespace

void UpdaterC::SetLibraryRunServices(LibraryRunServices services)
{
    libraryRun_ = std::move(services);
}

void UpdaterC::ShowRunMessage(const std::string& title, const std::string& text, bool exclamation)
{
    if (libraryRun_.message) {
        libraryRun_.message(title, text, exclamation);
        return;
    }
    auto show = [this, title, text, exclamation] {
        QMessageBox box(exclamation ? QMessageBox::Warning : QMessageBox::Information, QString::fromStdString(title),
                        QString::fromStdString(text), QMessageBox::NoButton, this);
        box.setTextFormat(Qt::PlainText);
        box.addButton(tr("Ok"), QMessageBox::AcceptRole);
        box.exec();
    };
    if (OnGuiThread()) {
        show();
        return;
    }
    // The user takes as long as they like; the run waits for the box.
    auto done = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(
        this,
        [show, done] {
            show();
            *done = true;
        },
        Qt::QueuedConnection);
    while (!done->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void UpdaterC::UpdateLibraryCB(bool speaker)
{
    if (IsRunActive()) {
        Status("The updater is busy: an update is running");
        return;
    }
    std::vector<int> devids;
    // Marked devices that cannot take the library now: the user marked them
    // to be updated, so the run tells them apart and does not end "successful".
    std::vector<int> offline;
    for (int r = 0; r < tab->rowCount(); ++r) {
        if (!IsMarked(r))
            continue;
        const int devid = tab->item(r, COL_DEVID)->data(StateRole).toInt();
        const CDeviceHandler* h = context_.system ? context_.system->FindDevice(devid) : nullptr;
        if (!h)
            continue;
        if (!h->IsRealDevice() || !h->IsConnected()) {
            LogAt(LOG_WARNING, "UpdaterC::UpdateLibraryCB: Device not Connected Id: " + std::to_string(devid));
            offline.push_back(devid);
            continue;
        }
        const QTableWidgetItem* typeItem = tab->item(r, COL_DEVICETYP);
        const std::string type = typeItem ? typeItem->text().toStdString() : std::string();
        const bool has = context_.libraries && (speaker ? context_.libraries->HasSpeakerLibrary(type)
                                                        : context_.libraries->HasPresetLibrary(type));
        if (!has) {
            LogAt(LOG_WARNING, std::string("UpdaterC::UpdateLibraryCB: No Valid ") + (speaker ? "Speaker" : "Preset") +
                                   " Library available for " + type);
            continue;
        }
        devids.push_back(devid);
    }
    LogAt(LOG_INFO, "UpdaterC::UpdateLibrary. Updating " + std::to_string(devids.size()));
    for (int devid : offline)
        SetState(devid, kSkippedOffline, kSkippedColour);
    if (devids.empty()) {
        ShowRunMessage("Library Update",
                       "No device to update. Check if device is marked, is Online and Library is available for Update!",
                       true);
        return;
    }
    // Claimed here, on the GUI thread, so a second click cannot queue a second run.
    if (!BeginRun())
        return;
    const int skipped = static_cast<int>(offline.size());
    auto job = [this, devids, speaker, skipped] { UpdateThread(devids, speaker, skipped); };
    if (libraryRun_.queueJob)
        libraryRun_.queueJob(job);
    else
        std::thread(job).detach();
}

void UpdaterC::UpdateThread(std::vector<int> devids, bool speaker, int skipped)
{
    // A run started directly (not through the buttons) claims the dialog too.
    if (!IsRunActive())
        BeginRun();
    IgnoreMouse(true);
    // Before the first dump: no handler polls its device while the run writes.
    if (libraryRun_.pauseLiveData)
        libraryRun_.pauseLiveData(true);
    if (libraryRun_.showProgress)
        libraryRun_.showProgress(static_cast<int>(devids.size()),
                                 speaker ? "Updating Speaker Library" : "Updating Preset Library");
    LibraryOk = skipped == 0;
    {
        MyCoWork::CoWork pool(std::max(libraryRun_.poolThreads, 1));
        LogAt(LOG_DEBUG, "UpdaterC::UpdateThread: COWORK START");
        for (int id : devids)
            pool.Do([this, id, speaker] {
                if (speaker)
                    DumpSpeakerLibraryToDevice(id);
                else
                    DumpPresetLibraryToDevice(id);
            });
        // This thread takes the dumps no pool thread has started, then waits for all.
        pool.Finish();
        LogAt(LOG_DEBUG, "UpdaterC::UpdateThread: COWORK DONE");
    }
    if (libraryRun_.closeProgress)
        libraryRun_.closeProgress();
    IgnoreMouse(false);
    const char* kind = speaker ? "Speaker" : "Preset";
    if (LibraryOk.load())
        ShowRunMessage("successful Library Update",
                       std::string(kind) + " Library update Completed successfully for one or more devices.", false);
    else
        ShowRunMessage("Error Library Update",
                       std::string(kind) + " Library update does not Completed successfully for one or more devices.",
                       true);
    // After the final message was closed.
    if (libraryRun_.pauseLiveData)
        libraryRun_.pauseLiveData(false);
    EndRun();
    // Posts itself from this thread.
    FillDevices();
}

void UpdaterC::DumpPresetLibraryToDevice(int devid)
{
    DumpLibraryToDevice(devid, false);
}

void UpdaterC::DumpSpeakerLibraryToDevice(int devid)
{
    DumpLibraryToDevice(devid, true);
}

void UpdaterC::DumpLibraryToDevice(int devid, bool speaker)
{
    const std::string fn = "UpdaterC::DumpPresetLibraryToDevice: ";
    // A device that is not updated is not a success: its row says so in red
    // and the run's outcome counts it.
    auto skipped = [this, devid](const std::string& why) {
        LogAt(LOG_WARNING, why + std::to_string(devid));
        SetState(devid, "SKIPPED", kSkippedColour);
        LibraryOk = false;
    };
    // The registry belongs to the GUI thread: the handler is looked up there.
    CDeviceHandler* h = nullptr;
    DeviceInfo info;
    const bool looked = RunOnGuiAndWait(
        [this, devid, &h, &info] {
            h = context_.system ? context_.system->FindDevice(devid) : nullptr;
            if (h)
                info = h->GetInfo();
        },
        &firmware_.guiSteps);
    if (!looked || !h) {
        skipped(speaker ? "UpdaterC::DumpSpeakerLibraryToDevice: ERROR devid"
                        : "UpdaterC::DumpPresetLibraryToDevice: ERROR Device not found devid");
        return;
    }
    const DeviceObjectMap* library = context_.libraries
                                         ? (speaker ? context_.libraries->FindSpeakerLibrary(info.DevName)
                                                    : context_.libraries->FindPresetLibrary(info.DevName))
                                         : nullptr;
    if (!library) {
        skipped(speaker ? "UpdaterC::DumpSpeakerLibraryToDevice: ERROR INTERNAL ERROR devid"
                        : "UpdaterC::DumpPresetLibraryToDevice: ERROR INTERNAL ERROR devid");
        return;
    }
    int result = 0;
    // The device's own transfer slot: no import dialog writes into it meanwhile.
    const int ran = h->RunTransfer([&] {
        const int actual = speaker ? 0 : h->GetActualPreset();
        const int flashWrite = h->GetFlashWriteEnable();
        CDeviceHandler::LibraryEntrySteps steps;
        steps.started = [this, devid](int count) { SetProgress(devid, count, 0); };
        steps.stored = [this, devid](int) { SetProgress(devid, 1, 0); };
        result = h->StoreLibraryEntries(*library, speaker, steps);
        if (result != 0) {
            SetState(devid, "ERROR");
            LogAt(LOG_WARNING,
                  fn + "ERROR: " +
                      (speaker ? "Speaker Library Update Failed devid=" : "Preset Library Update Failed DevId=") +
                      std::to_string(devid) + " Error=" + std::to_string(result));
            LibraryOk = false;
            h->SetStandby(false);
            h->SetFlashWriteEnable(flashWrite);
            return 0;
        }
        h->WriteLibraryName(speaker, CDeviceHandler::LibraryNumberedName(*library));
        h->SetStandby(false);
        // Kept as devices expect it after a library: the live state goes into slot 0.
        h->SetLocalValueI32(ObjectKey::Make(5, 12), 0, 0, false);
        h->SetFlashWriteEnable(flashWrite);
        if (!speaker)
            h->SetActualPreset(actual);
        SetState(devid, "OK");
        h->ChangeDeviceStateOnGui(CDS_RELOAD, 0);
        LogAt(LOG_DEBUG, fn + (speaker ? "Speaker Library Update Done devid=" : "Preset Library Update Done devid=") +
                             std::to_string(devid));
        return 0;
    });
    if (ran != 0) {
        SetState(devid, "ERROR");
        LogAt(LOG_WARNING, fn + "ERROR: another transfer of the device is running devid=" + std::to_string(devid));
        LibraryOk = false;
        return;
    }
    if (result == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(libraryRun_.donePauseMs, 0)));
        SetProgress(devid, 0, 0);
    }
}
