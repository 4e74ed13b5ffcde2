// Library transfers: a device's whole preset or speaker library between the
// device and a library file, slot by slot, and names and presets from the
// default libraries of the device's type.
//
// A transfer takes seconds (every slot waits for the device), so the dialogs
// run it as a worker job while the GUI thread keeps serving its events and the
// progress window; message boxes are shown on the GUI thread once the job is
// over.

#include "devices/CDeviceHandler.h"
#include "devices/GuiLocalLoop.h"
#include "devices/ObjectWordBits.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "model/DispatchFlags.h"
#include "model/InternalObjects.h"
#include "model/LibraryFolder.h"
#include "model/ObjectXml.h"
#include "model/SlotDescriptor.h"
#include "model/ValueConversions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr std::size_t kMaxLibraryBytes = 256u << 20;

using ObjectKey::Key;

void Sleep(int ms)
{
    if (ms > 0)
        PauseKeepingGuiAlive(ms);
}

bool SlotZeroRule(const ObjectO& o)
{
    return (o.GetFlagWord() & (OF_SYSPARAM | ObjectWordBits::DSP_PROC)) == OF_SYSPARAM;
}

bool PresetReadRule(const ObjectO& o)
{
    return o.IsPreset() && !(o.id >= 50 && o.id <= 53 && o.sid >= 30);
}

// The slot an entry belongs to: the first field of its descriptor; -1 when
// it has none or it is not a number.
int SlotOf(const ObjectList& entry)
{
    return SlotDescriptor::Read(entry.comment).SlotOrNone();
}

std::string Format(const char* fmt, int n)
{
    char buf[128];
    // fmt holds integer conversions only, which no locale changes.
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

std::string EntryComment(const char* what, int slot, const std::filesystem::path& folder, const std::string& devName)
{
    return SlotDescriptor::Write(slot, folder.string(), devName + " " + what + " Objectliste XML first shot");
}

std::string TextOf(const std::vector<char>& bytes)
{
    std::string s(bytes.begin(), bytes.end());
    const size_t z = s.find('\0');
    return z == std::string::npos ? s : s.substr(0, z);
}

} // namespace

int CDeviceHandler::RunTransfer(const std::function<int()>& job)
{
    if (transferBusy_.exchange(true)) {
        LogAt(LOG_NOTE, "CDeviceHandler::RunTransfer: another transfer of devid=" + std::to_string(GetDevId()) +
                            " is running");
        return -1;
    }
    int result = 0;
    if (!IsGuiThread()) {
        // A worker (the library updater) is a job thread already.
        result = job();
    } else {
        auto done = std::make_shared<std::atomic<bool>>(false);
        transferJobs_.Do([&result, &job, done] {
            result = job();
            *done = true;
        });
        while (!done->load())
            RunGuiLocalLoop(20);
    }
    transferBusy_ = false;
    return result;
}

void CDeviceHandler::ChangeDeviceStateOnGui(int state, int arg)
{
    if (IsGuiThread()) {
        ChangeDeviceState(state, arg);
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    RunOnGuiThread([this, state, arg, done] {
        ChangeDeviceState(state, arg);
        *done = true;
    });
    for (int i = 0; i < 500 && !done->load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// --- a whole library into the device ---------------------------------------

void CDeviceHandler::WriteLibraryName(bool speaker, const std::string& text)
{
    SetLocalChars(Key(9, speaker ? 6 : 9), StringToChars(text, 16), DF_FILL, false);
}

std::string CDeviceHandler::LibraryNumberedName(const DeviceObjectMap& library)
{
    // atoi reads the leading number (blanks and a sign allowed), 0 without one.
    return MakeNumberedName(library.title, std::atoi(library.version.c_str()));
}

int CDeviceHandler::StoreLibraryEntries(const DeviceObjectMap& library, bool speaker, const LibraryEntrySteps& steps,
                                        int* failedEntry)
{
    if (failedEntry)
        *failedEntry = -1;
    // Until every entry is in, the device does not claim to hold any library.
    WriteLibraryName(speaker, "empty");
    const int count = library.GetCount();
    if (steps.started)
        steps.started(count);
    SetStandby(true);
    for (int i = 0; i < count; ++i) {
        if (steps.storing)
            steps.storing(i);
        const int r = DumpLibraryToDevice(-1, library[i], speaker);
        if (r != 0) {
            if (failedEntry)
                *failedEntry = i;
            return r;
        }
        if (steps.stored)
            steps.stored(i);
        if (steps.pauseMs > 0)
            Sleep(steps.pauseMs * libraryPauseScale);
    }
    return 0;
}

int CDeviceHandler::GetFlashWriteEnable() const
{
    int value = 0;
    if (GetObjectValueI32(10, 9, value) != 0)
        value = 0;
    return value;
}

void CDeviceHandler::SetFlashWriteEnable(int value)
{
    SendWriteI32(10, 9, value);
    SetLocalValueI32(Key(10, 9), value, DF_STORE_ONLY | (IsGuiThread() ? 0 : DF_SKIP_OBJECT), false);
}

std::filesystem::path CDeviceHandler::GetLibraryFolder() const
{
    if (!ui_)
        return {};
    // The model text comes from the device: it names a folder only when it is
    // one plain name inside the products folder.
    return LibraryFolder(ui_->GetProgramFolder(), GetInfo().DevName);
}

// --- one slot into the device -------------------------------------------

int CDeviceHandler::DumpLibraryToDevice(int slot, const ObjectList& entry, bool speaker)
{
    if (slot < 0)
        slot = SlotOf(entry);
    auto live = CopyObjectList(GetDevId());
    if (slot < 0 || !live) {
        LogAt(LOG_WARNING, "CDeviceHandler::DumpLibraryToDevice: no slot or no device data");
        return -1;
    }
    const bool gui = IsGuiThread();
    const int queued = gui ? 0 : DF_SKIP_OBJECT;
    // A band slot that a group holds carries the group's band: a library
    // entry leaves it alone, so the stored presets keep it and the preset
    // loaded after the transfer does not take the group's equaliser off this
    // member only. (Transfers run modally: the memberships do not change
    // meanwhile.)
    const std::vector<uint32_t> groupBands = GroupHeldBandKeys();
    SetFlashWriteEnable(0);
    SetStoreReply(1000, -1);
    LogAt(LOG_DEBUG, "CDeviceHandler::DumpLibraryToDevice: =====> Preset =" + std::to_string(slot) +
                         "  SpeakerLib=" + (speaker ? "true" : "false"));
    for (int i = 0; i < entry.GetCount(); ++i) {
        const ObjectO& o = entry[i];
        if (!o.IsClean() || o.IsVirtual() || std::binary_search(groupBands.begin(), groupBands.end(), o.GetKey()))
            continue;
        const ObjectO* target = live->Find(o.GetKey());
        if (!target)
            continue;
        auto value = target->Clone();
        if (!value->CopyValues(o) || value->id >= 60000)
            continue;
        const bool pass = speaker     ? (value->GetFlagWord() & ObjectWordBits::SPK_LIB) != 0
                          : slot == 0 ? SlotZeroRule(*value)
                                      : value->IsPreset();
        // The model takes the values; only what the slot stores goes to the device.
        if (pass) {
            LogAt(LOG_DEBUG, "CDeviceHandler::DumpLibraryToDevice: Dump Obj(" + std::to_string(value->id) + "," +
                                 std::to_string(value->sid) + ")");
            DispatchObject(*value);
        } else if (CDispatchBase* d = GetDispatcherBase()) {
            const uint32_t key = value->GetKey();
            auto* t = dynamic_cast<ObjectT<int>*>(value.get());
            if (t) {
                d->SetValue<int>(static_cast<uint32_t>(GetDevId()), &key, t->data, DF_STORE_ONLY | DF_SKIP_OBJECT,
                                 this);
                QueueKey(key);
            }
        }
    }
    if (slot >= 1) {
        SetLocalChars(Key(9, slot + 9), StringToChars(entry.name2, 16), DF_FILL | DF_STORE_ONLY | queued, true);
        SendWrite(9, slot + 9, StringToChars(entry.name2, 16));
    }
    SetFlashWriteEnable(1);

    auto command = [&](int pause) {
        if (speaker) {
            Sleep(pause * libraryPauseScale);
            SetLocalValueI32(Key(5, 13), slot, DF_STORE_ONLY | queued, true);
            SendWriteI32(5, 13, slot);
            Sleep(pause * libraryPauseScale);
        } else {
            SetLocalValueI32(Key(5, 12), slot, DF_STORE_ONLY | queued, true);
            SendWriteI32(5, 12, slot);
        }
    };
    auto awaitAnswer = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(storeAnswerTimeoutMs);
        while (GetStoreReply().first == 1000) {
            if (std::chrono::steady_clock::now() >= end) {
                SetStoreReply(1002, -1);
                break;
            }
            Sleep(10);
        }
    };
    command(600);
    awaitAnswer();
    for (int retry = 0; retry < 2; ++retry) {
        const auto reply = GetStoreReply();
        if (reply.first == 0 || reply.second != -9014001)
            break;
        LogAt(LOG_WARNING, ">>>>>>>>> BUSY-ERROR on Storing from DSP. retry storing\n");
        SetStoreReply(1000, -1);
        if (!speaker)
            Sleep(1000 * libraryPauseScale);
        command(800);
        awaitAnswer();
    }
    return -GetStoreReply().first;
}

// --- reading a library from the device -----------------------------------

namespace {

struct ReadResult {
    int code = 0;
    std::string message; // shown on the GUI thread afterwards
};

} // namespace

int CDeviceHandler::ReadPresetLibraryFromDevice(DeviceObjectMap& library)
{
    library.Clear();
    if (!IsRealDevice())
        return -1;
    if (!ui_ || !ui_->FindDevice(GetDevId())) {
        LogAt(LOG_NOTE, "CDeviceHandler::ReadPresetLibraryFromDevice: Device not found. devid=" +
                            std::to_string(GetDevId()));
        return -2;
    }
    const DeviceInfo& d = GetInfo();
    const std::filesystem::path folder = ui_->GetProgramFolder();
    library.title = d.LibName;
    library.version = std::to_string(d.LibNumber);
    library.comment = "Preset Library Exported from Device";
    library.intern_version = "LIB_A";
    int actual = 0;
    GetObjectValueI32(5, 10, actual);
    const int count = GetPresetCount() + 1;
    const int total = count + 1;
    const ProgressReporter& progress = ui_->Progress();
    progress.ShowProgress(total, "Exporting Preset Library");
    ReadResult r;
    if (RunTransfer([&] {
        SetStandby(true);
        bool failed = false;
        for (int i = 0; i < count && !failed; ++i) {
            progress.SetProgress(i, total, Format("Exporting Preset  %d  from Device", i));
            if (i >= 1) {
                ChangeDeviceStateOnGui(CDS_LOADPRESET, i);
                if (Wait(STORE_WAIT_MS) < 0) {
                    LogAlways("CDeviceHandler::ReadPresetLibraryFromDevice1: Error on Exporting Timeout: Preset:" +
                              std::to_string(i));
                    failed = true;
                    break;
                }
                CControl(4, 0, 0);
                if (Wait(STORE_WAIT_MS) < 0) {
                    LogAlways("CDeviceHandler::ReadPresetLibraryFromDevice2: Error on Exporting Timeout: Preset:" +
                              std::to_string(i));
                    failed = true;
                    break;
                }
            }
            auto copy = CopyObjectList(GetDevId());
            if (!copy) {
                r = {-3, "Could not find device data"};
                SetStandby(false);
                return 0;
            }
            std::vector<uint32_t> drop;
            for (int k = 0; k < copy->GetCount(); ++k)
                if (!(i == 0 ? SlotZeroRule((*copy)[k]) : PresetReadRule((*copy)[k])))
                    drop.push_back(copy->GetKey(k));
            for (uint32_t k : drop)
                copy->RemoveObject(k);
            copy->name = d.DevName;
            copy->type = d.Type;
            const std::string text = i == 0 ? WriteObjectList(*copy, OF_SYSPARAM, false, true)
                                            : WriteObjectList(*copy, OF_PRESET, false, false);
            ObjectList& entry = library.Add(static_cast<uint32_t>(d.Type), std::make_unique<ObjectList>(*copy));
            entry.SetDirty(static_cast<uint32_t>(-1), false);
            ParseObjectList(entry, text, static_cast<uint32_t>(-1), true);
            entry.name = d.DevName;
            entry.type = d.Type;
            std::vector<char> nameBytes;
            entry.name2 = i == 0 ? "Dev_Set"
                                 : (GetObjectText(static_cast<uint32_t>(GetDevId()), 9, i + 9, nameBytes) == 0
                                        ? TextOf(nameBytes)
                                        : std::string());
            entry.comment = EntryComment("Preset", i, folder, d.DevName);
        }
        // The preset that ran before is loaded again, also after a failure.
        progress.SetProgress(total, total, "Loading Initial Preset");
        ChangeDeviceStateOnGui(CDS_LOADPRESET, actual);
        CControl(4, 0, 0);
        if (Wait(STORE_WAIT_MS) < 0) {
            LogAt(LOG_WARNING, "CDeviceHandler::ReadPresetLibraryFromDevice: Error on Exporting Timeout: Initial Preset:" +
                                   std::to_string(actual));
            failed = true;
        }
        SetStandby(false);
        if (failed) {
            LogAt(LOG_WARNING, "Error Exporting Preset Library From DSP to File");
            r = {-4, "Error Exporting Preset Library From DSP to File"};
        }
        return 0;
    }) != 0) {
        progress.CloseProgress();
        return -1;
    }
    progress.CloseProgress();
    if (r.code == -3)
        ui_->ShowMessage("Error", r.message, "OK");
    else if (r.code != 0)
        ui_->ShowMessage("Error", r.message, "Ok");
    return r.code;
}

int CDeviceHandler::ReadSpeakerLibraryFromDevice(DeviceObjectMap& library)
{
    library.Clear();
    if (!IsRealDevice())
        return -1;
    if (!ui_ || !ui_->FindDevice(GetDevId())) {
        LogAt(LOG_NOTE, "CDeviceHandler::ReadSpeakerLibraryFromDevice: Device not found. devid=" +
                            std::to_string(GetDevId()));
        return -2;
    }
    const DeviceInfo& d = GetInfo();
    const std::filesystem::path folder = ui_->GetProgramFolder();
    library.title = d.TypeName;
    library.version = std::to_string(d.TypeNumber);
    library.comment = "Speaker Library Exported from Device";
    library.intern_version = "SPKLIB_A";
    int actual = 0;
    GetObjectValueI32(5, 14, actual);
    const int count = GetSpeakerCount();
    const int total = count + 1;
    const ProgressReporter& progress = ui_->Progress();
    progress.ShowProgress(total, "Exporting Speaker Library");
    ReadResult r;
    if (RunTransfer([&] {
        SetStandby(true);
        bool failed = false;
        for (int i = 0; i < count && !failed; ++i) {
            const int n = GetPresetCount() + 1 + i;
            progress.SetProgress(i + 1, total, Format("Exporting Speaker  %d  from Device", n));
            SetLocalValueI32(Key(5, 14), n, DF_STORE_ONLY, false);
            SendWriteI32(5, 14, n);
            CControl(6, 0, 0);
            if (Wait(STORE_WAIT_MS) < 0) {
                LogAt(LOG_WARNING, "CDeviceHandler::ReadSpeakerLibraryFromDevice: Error on Exporting Timeout: Speaker:" +
                                       std::to_string(n));
                failed = true;
                break;
            }
            auto copy = CopyObjectList(GetDevId());
            if (!copy) {
                r.message = "Could not find speaker data";
                failed = true;
                break;
            }
            std::vector<uint32_t> drop;
            for (int k = 0; k < copy->GetCount(); ++k)
                if (!(((*copy)[k].GetFlagWord() & ObjectWordBits::SPK_LIB) && (*copy)[k].ch == 0))
                    drop.push_back(copy->GetKey(k));
            for (uint32_t k : drop)
                copy->RemoveObject(k);
            copy->name = d.DevName;
            const std::string text = WriteObjectList(*copy, ObjectWordBits::SPK_LIB, false, true);
            ObjectList& entry = library.Add(static_cast<uint32_t>(copy->type), std::make_unique<ObjectList>(*copy));
            entry.SetDirty(static_cast<uint32_t>(-1), false);
            ParseObjectList(entry, text, static_cast<uint32_t>(-1), true);
            entry.name = d.DevName;
            std::vector<char> nameBytes;
            entry.name2 = GetObjectText(static_cast<uint32_t>(GetDevId()), 9, n + 9, nameBytes) == 0 ? TextOf(nameBytes)
                                                                                                    : std::string();
            entry.comment = EntryComment("Speaker", n, folder, d.DevName);
        }
        // Output channel 0 gets its former speaker back, also after a failure.
        progress.SetProgress(total, total, "Loading Initial Speaker");
        SetLocalValueI32(Key(5, 14), actual, DF_STORE_ONLY, false);
        SendWriteI32(5, 14, actual);
        CControl(6, 0, 0);
        if (Wait(STORE_WAIT_MS) < 0) {
            LogAt(LOG_WARNING, "CDeviceHandler::ReadSpeakerLibraryFromDevice: Error on loading Timeout: Initial Speaker");
            failed = true;
        }
        SetStandby(false);
        if (failed) {
            LogAt(LOG_WARNING, "Error Exporting Speaker Library From DSP to File");
            r.code = -3;
        }
        return 0;
    }) != 0) {
        progress.CloseProgress();
        return -1;
    }
    progress.CloseProgress();
    if (r.code != 0) {
        if (!r.message.empty())
            ui_->ShowMessage("", r.message, "OK");
        ui_->ShowMessage("Error", "Error Exporting Speaker Library From DSP to File", "Ok");
    }
    return r.code;
}

// --- library dialogs ---------------------------------------------------------

namespace {

void ExportLibrary(CDeviceHandler& h, HandlerUi* ui, bool speaker)
{
    if (!ui || !h.IsRealDevice() || (speaker && !h.HasSpeakerSupport()) || h.IsTransferRunning())
        return;
    const bool debug = ui->IsDebugMode();
    const std::string ext = speaker ? (debug ? ".slb" : ".cslb") : (debug ? ".dlb" : ".cdlb");
    FileDialogSpec spec;
    spec.save = true;
    spec.title = speaker ? "Export Speaker Library as" : "Export Preset Library as";
    spec.typeName = "Library File";
    spec.patterns = "*" + ext;
    spec.folder = h.GetLibraryFolder();
    if (spec.folder.empty())
        spec.folder = ui->GetProgramFolder() / "Products";
    else
        spec.proposedName = spec.folder.filename().string();
    auto chosen = ui->ChooseFile(spec);
    if (!chosen)
        return;
    std::filesystem::path path = *chosen;
    if (path.extension() != ext)
        path += ext;
    const char* fn = speaker ? "StoreSpeakerLibraryFromDSPToFileDlg" : "StorePresetLibraryFromDSPToFileDlg";
    if (!ui->FindDevice(h.GetDevId())) {
        LogAt(LOG_NOTE, std::string("CDeviceHandler::") + fn + ": Device not found. devid=" +
                            std::to_string(h.GetDevId()));
        return;
    }
    DeviceObjectMap library;
    const int r = speaker ? h.ReadSpeakerLibraryFromDevice(library) : h.ReadPresetLibraryFromDevice(library);
    if (r != 0)
        return;
    std::string text = WriteObjectListFile(library, static_cast<uint32_t>(-1), false);
    if (!debug) {
        std::string enc;
        if (CryptClass2::CryptData(enc, text, ui->GetFileKey()) != 0) {
            ui->ShowMessage("Error", "The file key is not usable; nothing was written to " + path.string(), "OK");
            return;
        }
        text.swap(enc);
    }
    std::string error;
    if (!SaveFileAtomic(path, text, &error)) {
        LogAt(LOG_WARNING, std::string("CDeviceHandler::") + fn + ": " + error);
        ui->ShowMessage("Error", error, "OK");
    }
}

} // namespace

void CDeviceHandler::StorePresetLibraryFromDSPToFileDlg()
{
    ExportLibrary(*this, ui_, false);
}

void CDeviceHandler::StoreSpeakerLibraryFromDSPToFileDlg()
{
    ExportLibrary(*this, ui_, true);
}

namespace {

// The question before a library goes into a device, naming the device.
std::string ImportQuestion(bool speaker, const std::string& device)
{
    return speaker ? "Import the speaker library into " + device +
                         "?\n\nIts speakers replace the speakers stored in the device, and the outputs' working "
                         "speaker settings are replaced by the library's."
                   : "Import the preset library into " + device +
                         "?\n\nIts presets replace the presets stored in the device, and the device's working "
                         "settings (faders, mutes, EQ, delay, FIR) are replaced by the library's preset.";
}

int ImportLibrary(CDeviceHandler& h, HandlerUi* ui, bool speaker)
{
    if (!ui || !h.IsRealDevice())
        return -1;
    if (speaker && !h.HasSpeakerSupport())
        return 0;
    if (h.IsTransferRunning())
        return -1;
    // Rewriting a device's library is for the levels the library submenus are
    // offered at; a caller that reaches the dialog another way is refused too.
    const bool mayEdit = ui->IsManufacturerMode() || ui->IsSuperUserDevice(h.GetDevId()) ||
                         (speaker ? ui->UserCanEditSpeakerLibrary() : ui->UserCanEditPresetLibrary());
    if (!mayEdit) {
        LogAt(LOG_NOTE, std::string("CDeviceHandler::") +
                            (speaker ? "LoadSpeakerLibraryFromFileToDSPDlg" : "LoadPresetLibraryFromFileToDSPDlg") +
                            ": refused at this access level devid=" + std::to_string(h.GetDevId()));
        ui->ShowMessage("Error", "Changing the device's library is not permitted at this access level", "OK");
        return -1;
    }
    const bool manufacturer = ui->IsManufacturerMode();
    const std::string plain = speaker ? ".slb" : ".dlb";
    const std::string crypt = speaker ? ".cslb" : ".cdlb";
    FileDialogSpec spec;
    spec.title = speaker ? "Open Speaker Library From" : "Open Preset Library From";
    spec.typeName = speaker ? "Speaker Library File" : "Preset Library File";
    spec.patterns = manufacturer ? "*" + plain + " *" + crypt : "*" + crypt;
    spec.folder = h.GetLibraryFolder();
    if (spec.folder.empty())
        spec.folder = ui->GetProgramFolder() / "Products";
    auto chosen = ui->ChooseFile(spec);
    if (!chosen)
        return -1;
    const std::string name = chosen->string();
    const bool enciphered = name.size() >= crypt.size() && name.compare(name.size() - crypt.size(), crypt.size(), crypt) == 0;
    // Plain libraries are the manufacturer level's, whatever the chooser let through.
    if (!enciphered && !manufacturer) {
        ui->ShowMessage("", "Incompatible library type", "OK");
        return -1;
    }
    std::string bytes;
    if (!LoadFileBounded(*chosen, bytes, kMaxLibraryBytes) || bytes.empty()) {
        ui->ShowMessage("", "Error Reading File", "OK");
        return -1;
    }
    if (enciphered) {
        std::string plainText;
        if (CryptClass2::CryptData(plainText, bytes, ui->GetFileKey()) != 0)
            return -1;
        bytes.swap(plainText);
    }
    const DeviceInfo& d = h.GetInfo();
    std::unique_ptr<ObjectList> templ;
    {
        CDispatchBase* disp = h.GetDispatcherBase();
        auto g = disp->Lock();
        if (const ObjectList* t = disp->templates.Find(static_cast<uint32_t>(d.Type)))
            templ = std::make_unique<ObjectList>(*t);
    }
    if (!templ)
        return -1;
    // Every entry is checked as it is read, before the next one is: its type,
    // its device, and that the slot its comment names exists on this device.
    const int presets = h.GetPresetCount();
    const int lo = speaker ? presets + 1 : 0;
    const int hi = speaker ? presets + h.GetSpeakerCount() : presets;
    ObjectXmlParse parse(name);
    std::string refusal = "Incompatible library type";
    parse.acceptList = [&](const ObjectList& e, std::string& why) {
        const int slot = SlotOf(e);
        if (e.GetType() != d.Type)
            why = "Incompatible library type";
        else if (e.name != d.DevName)
            why = "Incompatible device";
        else if (slot < lo || slot > hi)
            why = "Incompatible library type";
        else
            return true;
        refusal = why;
        return false;
    };
    DeviceObjectMap library;
    if (ParseObjectListFile(library, bytes, static_cast<uint32_t>(-1), templ.get(), true, GetLengthUnit(), &parse) !=
        0) {
        ui->ShowMessage("", refusal, "OK");
        return -1;
    }
    // The transfer sends every slot's objects through the device's working
    // settings and loads a preset at its end: what the user set on the device
    // is replaced, so the user says so first.
    const std::string deviceName = d.UserName.empty() ? d.DevName : d.UserName;
    if (!ui->AskYesNo(speaker ? "Import Speaker Library" : "Import Preset Library",
                      ImportQuestion(speaker, deviceName)))
        return -1;
    int actual = 0;
    h.GetObjectValueI32(5, 10, actual);
    const int flashWrite = h.GetFlashWriteEnable();
    const int count = library.GetCount();
    const int total = speaker ? count : count + 1;
    const ProgressReporter& progress = ui->Progress();
    progress.ShowProgress(total, speaker ? "Importing Speaker Library" : "Importing Preset Library");
    const char* fn = speaker ? "LoadSpeakerLibraryFromFileToDSPDlg" : "LoadPresetLibraryFromFileToDSPDlg";
    bool failed = false;
    const int ran = h.RunTransfer([&] {
        CDeviceHandler::LibraryEntrySteps steps;
        steps.storing = [&](int i) {
            progress.SetProgress(speaker ? i + 1 : i, total,
                                 Format(speaker ? "Importing Speaker %d" : "Importing Preset %d",
                                        speaker ? presets + i + 1 : i));
        };
        steps.pauseMs = speaker ? 0 : 200;
        const int r = h.StoreLibraryEntries(library, speaker, steps);
        if (r != 0) {
            if (speaker) {
                h.SetMuteAll(false);
                h.SendWriteI32(18, 1, 0);
            }
            LogAt(LOG_WARNING, std::string("CDeviceHandler::") + fn + ": ERROR: " +
                                   (speaker ? "Speaker Library Update Failed devid=" : "Preset Library Update Failed DevId=") +
                                   std::to_string(h.GetDevId()) + " Error=" + std::to_string(r));
            failed = true;
        }
        if (!failed && !speaker) {
            h.ChangeDeviceStateOnGui(CDS_LOADPRESET, actual);
            h.CControl(4, 0, 0);
            if (h.Wait(CDeviceHandler::STORE_WAIT_MS) < 0) {
                LogAt(LOG_WARNING, std::string("CDeviceHandler::") + fn + ": Error on loading Timeout: Initial Preset:" +
                                       std::to_string(actual));
                failed = true;
            } else {
                progress.SetProgress(total, total, "Loading Initial Preset");
            }
        }
        if (!failed) {
            h.WriteLibraryName(speaker, CDeviceHandler::LibraryNumberedName(library));
            h.SetLocalValueI32(Key(5, 12), 0, 0, false);
        }
        h.SetStandby(false);
        h.SetFlashWriteEnable(flashWrite);
        if (!failed) {
            h.ChangeDeviceStateOnGui(CDS_RELOAD, 0);
            LogAt(LOG_DEBUG, std::string("CDeviceHandler::") + fn + ": " +
                                 (speaker ? "Speaker Library Update Done devid=" : "Preset Library Update Done devid=") +
                                 std::to_string(h.GetDevId()));
            Sleep(1000 * h.libraryPauseScale);
        }
        return 0;
    });
    progress.CloseProgress();
    if (ran != 0)
        return -1;
    if (failed) {
        const std::string text = speaker ? "Error Importing Speaker Library From File to DSP"
                                         : "Error Importing Preset Library From File to DSP";
        LogAt(LOG_WARNING, text);
        ui->ShowMessage("Error", text, "Ok");
        return -1;
    }
    return 0;
}

} // namespace

int CDeviceHandler::LoadPresetLibraryFromFileToDSPDlg()
{
    return ImportLibrary(*this, ui_, false);
}

int CDeviceHandler::LoadSpeakerLibraryFromFileToDSPDlg()
{
    return ImportLibrary(*this, ui_, true);
}

// --- default libraries -----------------------------------------------------

void CDeviceHandler::GetPresetNameFromLibrary()
{
    const DeviceObjectMap* lib = ui_ ? ui_->FindDefaultPresetLibrary(GetInfo().DevName) : nullptr;
    if (!lib) {
        UpdatePresetList(0);
    } else {
        for (int i = 0; i < lib->GetCount(); ++i) {
            const ObjectList& e = (*lib)[i];
            const int n = SlotOf(e);
            if (n >= 1 && n <= GetPresetCount()) {
                SetLocalString(Key(9, n + 9), e.name2, DF_FILL, false);
                ChangeArrayCtrl(InternalObject::Key(InternalObject::PRESET_LIST), n - 1, 0, std::to_string(n));
                ChangeArrayCtrl(InternalObject::Key(InternalObject::PRESET_LIST), n - 1, 1, e.name2);
            } else if (n == 0) {
                LogAt(LOG_DEBUG, "CDeviceHandler::GetPresetNameFromLibrary: Preset 0");
            } else {
                LogAt(LOG_WARNING, "CDeviceHandler::GetPresetNameFromLibrary: ERROR on PresetLib");
            }
        }
    }
    SetLocalValueI32(InternalObject::Key(InternalObject::PRESET), 0,
                     DF_STORE_ONLY | (IsGuiThread() ? 0 : DF_SKIP_OBJECT), false);
    ChangeDeviceState(CDS_LOADPRESET, 0);
}

void CDeviceHandler::GetSpeakerNameFromLibrary()
{
    const DeviceObjectMap* lib = ui_ ? ui_->FindDefaultSpeakerLibrary(GetInfo().DevName) : nullptr;
    if (!lib)
        return;
    for (int i = 0; i < lib->GetCount(); ++i) {
        const ObjectList& e = (*lib)[i];
        const int n = SlotOf(e);
        const int idx = n - GetPresetCount();
        if (n >= 0 && idx >= 1 && idx <= GetSpeakerCount()) {
            SetLocalString(Key(9, n + 9), e.name2, DF_FILL, false);
            ChangeArrayCtrl(InternalObject::Key(InternalObject::SPEAKER_LIST), idx - 1, 0, std::to_string(n));
            ChangeArrayCtrl(InternalObject::Key(InternalObject::SPEAKER_LIST), idx - 1, 1, e.name2);
        } else {
            LogAt(LOG_WARNING, "CDeviceHandler::GetSpeakerNameFromLibrary: ERROR PresetNr=" + std::to_string(n) +
                                   " idx=" + std::to_string(idx) + " Max=" + std::to_string(GetSpeakerCount()));
        }
    }
}

void CDeviceHandler::ApplyLibraryPreset(int n)
{
    const DeviceObjectMap* lib = ui_ ? ui_->FindDefaultPresetLibrary(GetInfo().DevName) : nullptr;
    if (!lib)
        return;
    for (int i = 0; i < lib->GetCount(); ++i) {
        const ObjectList& e = (*lib)[i];
        if (SlotOf(e) != n)
            continue;
        for (int k = 0; k < e.GetCount(); ++k) {
            const ObjectO& o = e[k];
            if (!o.IsVirtual() && o.IsPreset() && !(o.GetFlagWord() & ObjectWordBits::SPK_LIB))
                ChangeCopyObject(o.GetKey(), e);
        }
    }
}
