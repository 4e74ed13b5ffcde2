// Single preset, device setting and speaker files, and the device menu.
//
// A file is one object list of the device written in the object-list XML form,
// plain at the debug access level and enciphered with the file cipher at every
// other level. The level is enforced where a file is read, not only by the
// chooser's filter: outside the debug level only enciphered files are loaded.

#include "devices/CDeviceHandler.h"
#include "devices/GuiLocalLoop.h"
#include "devices/HandlerFlags.h"
#include "devices/ObjectWordBits.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/Log.h"
#include "model/ObjectXml.h"

#include <chrono>
#include <thread>

namespace {

// Imported files are bounded before anything is read.
constexpr std::size_t kMaxFileBytes = 64u << 20;

std::string Ref(const ObjectO& o)
{
    return std::to_string(o.id) + "," + std::to_string(o.sid) + ")";
}

bool IsGroupParam(const ObjectO& o)
{
    return o.id >= 50 && o.id <= 53 && o.sid >= 30;
}

enum class Kind { Preset, Setting, Speaker };

struct KindInfo {
    const char* typeName;
    const char* plainExt;
    const char* cryptExt;
    const char* saveTitle;
    const char* openTitle;
    const char* missingData;
    const char* readError;
    const char* wrongFormat;
    uint32_t mask;
    bool relative;
};

const KindInfo& Info(Kind k)
{
    static const KindInfo preset{"Preset File", ".prs", ".cprs", "Export Preset as", "Open Preset From",
                                 "Could not find device data", "Error Reading File", "Wrong Preset Format",
                                 OF_PRESET, false};
    static const KindInfo setting{"Device Setting File", ".set", ".cset", "Save Device Setting as",
                                  "Open Device Setting from", "Could not find device data", "Error reading file",
                                  "Wrong Preset format", OF_SYSPARAM, false};
    static const KindInfo speaker{"Speaker File",
                                  ".spk",
                                  ".cspk",
                                  "Export Speaker as",
                                  "Open Speaker From",
                                  "Could not find speaker data",
                                  "Error Reading File",
                                  "Wrong Speaker Format",
                                  ObjectWordBits::SPK_LIB,
                                  true};
    return k == Kind::Preset ? preset : k == Kind::Setting ? setting : speaker;
}

bool KeepPreset(const ObjectO& o)
{
    return o.IsPreset() && !IsGroupParam(o);
}

bool KeepSetting(const ObjectO& o)
{
    return (o.GetFlagWord() & (OF_SYSPARAM | ObjectWordBits::DSP_PROC | ObjectWordBits::GROUPING)) == OF_SYSPARAM;
}

bool KeepSpeaker(const ObjectO& o, int channel)
{
    return (o.GetFlagWord() & ObjectWordBits::SPK_LIB) && o.ch == channel;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void RemoveUnless(ObjectList& list, const std::function<bool(const ObjectO&)>& keep,
                  const std::function<void(const ObjectO&, bool)>& report)
{
    std::vector<uint32_t> drop;
    for (int i = 0; i < list.GetCount(); ++i) {
        const bool k = keep(list[i]);
        if (report)
            report(list[i], k);
        if (!k)
            drop.push_back(list.GetKey(i));
    }
    for (uint32_t key : drop)
        list.RemoveObject(key);
}

// The flags every kept object of an export should have; each report names
// the ones it lacks (and a system parameter where the file must not hold one).
void ReportStoredFlags(const std::string& p, const ObjectO& o, bool sysParamIsError)
{
    if (!o.IsReadable())
        LogAt(LOG_DEBUG, p + "ERROR READABLE (" + Ref(o));
    if (!o.IsWriteable())
        LogAt(LOG_DEBUG, p + "ERROR WRITEABLE (" + Ref(o));
    if (!o.IsStorable())
        LogAt(LOG_DEBUG, p + "ERROR STORABLE (" + Ref(o));
    if (sysParamIsError && o.IsSysParam())
        LogAt(LOG_DEBUG, p + "ERROR SYSPARAM (" + Ref(o));
    if (o.GetFlagWord() & ObjectWordBits::GROUPING)
        LogAt(LOG_DEBUG, p + "ERROR GROUPING (" + Ref(o));
}

} // namespace

// --- export reports ------------------------------------------------------

int CDeviceHandler::ExportPresetTest(const ObjectO& o, bool kept) const
{
    const uint32_t w = o.GetFlagWord();
    const std::string p = "CDeviceHandler::ExportPresetTest: ";
    if (!kept) {
        if (w & ObjectWordBits::DSP_PROC)
            LogAt(LOG_DEBUG, p + "WARNING DSPPROC removed (" + Ref(o));
        return 0;
    }
    LogAt(LOG_DEBUG, p + "Store Obj=(" + Ref(o));
    if (!(w & ObjectWordBits::DSP_PROC))
        LogAt(LOG_DEBUG, p + "ERROR DSPPROC (" + Ref(o));
    ReportStoredFlags(p, o, true);
    return 0;
}

int CDeviceHandler::ExportSettingTest(const ObjectO& o, bool kept) const
{
    if (!kept)
        return 0;
    const uint32_t w = o.GetFlagWord();
    // The first line spells the report's name differently from the others.
    LogAt(LOG_DEBUG, "CDeviceHandler::ExportSettingTest: Store Obj=(" + Ref(o));
    const std::string p = "CDeviceHandler::ExportSettingsTest: ";
    if (w & ObjectWordBits::DSP_PROC)
        LogAt(LOG_DEBUG, p + "ERROR DSPPROC (" + Ref(o));
    ReportStoredFlags(p, o, false);
    return 0;
}

int CDeviceHandler::ExportSpeakerTest(const ObjectO& o, bool kept) const
{
    const uint32_t w = o.GetFlagWord();
    const std::string p = "CDeviceHandler::ExportSpeakerTest: ";
    if (!kept) {
        if (!(w & ObjectWordBits::SPK_LIB) && o.IsStorable() && !o.IsSysParam() && !o.IsPreset() &&
            !(w & ObjectWordBits::GROUPING))
            LogAt(LOG_DEBUG, p + "WARNING OBJECT removed (" + Ref(o));
        return 0;
    }
    LogAt(LOG_DEBUG, p + "Store Obj=(" + Ref(o));
    ReportStoredFlags(p, o, true);
    return 0;
}

int CDeviceHandler::ExportSystemTest(const ObjectO& o, bool kept) const
{
    const uint32_t w = o.GetFlagWord();
    const std::string p = "CDeviceHandler::ExportSystemTest: ";
    if (!kept) {
        if (w & ObjectWordBits::DSP_PROC)
            LogAt(LOG_DEBUG, p + "WARNING DSPPROC removed (" + Ref(o));
        return 0;
    }
    LogAt(LOG_DEBUG, p + "Store Obj=(" + Ref(o));
    if (!(w & ObjectWordBits::DSP_PROC))
        LogAt(LOG_DEBUG, p + "ERROR DSPPROC (" + Ref(o));
    ReportStoredFlags(p, o, false);
    return 0;
}

int CDeviceHandler::ExportMergingTest(const ObjectO& o, int preset, bool) const
{
    const uint32_t w = o.GetFlagWord();
    const std::string p = "CDeviceHandler::ExportMergingTest: ";
    LogAt(LOG_DEBUG, p + "Merging Obj=(" + Ref(o));
    if (!o.IsReadable())
        LogAt(LOG_DEBUG, p + "ERROR READABLE (" + Ref(o));
    if (!o.IsWriteable())
        LogAt(LOG_DEBUG, p + "ERROR WRITEABLE (" + Ref(o));
    if (!o.IsStorable())
        LogAt(LOG_DEBUG, p + "ERROR STORABLE (" + Ref(o));
    if (preset >= 1) {
        if (o.IsPreset())
            LogAt(LOG_DEBUG, p + "ERROR PRESET (" + Ref(o));
        if (w & ObjectWordBits::SPK_LIB)
            LogAt(LOG_DEBUG, p + "ERROR SPEAKER (" + Ref(o));
        if (!o.IsSysParam())
            LogAt(LOG_DEBUG, p + "ERROR SYSPARAM (" + Ref(o));
    }
    return 0;
}

// --- export dialogs ------------------------------------------------------

namespace {

int ExportFile(CDeviceHandler& h, Kind kind, int channel)
{
    HandlerUi* ui = h.GetUi();
    if (!ui)
        return -1;
    const KindInfo& k = Info(kind);
    const bool debug = ui->IsDebugMode();
    const std::string ext = debug ? k.plainExt : k.cryptExt;
    FileDialogSpec spec;
    spec.save = true;
    spec.title = k.saveTitle;
    spec.typeName = k.typeName;
    spec.patterns = "*" + ext;
    spec.folder = kind == Kind::Speaker && !h.speakerFolder.empty() ? h.speakerFolder : ui->GetProgramFolder();
    auto chosen = ui->ChooseFile(spec);
    if (!chosen)
        return -1;
    std::filesystem::path path = *chosen;
    // The file always carries the extension of what it holds, so that the
    // reader knows whether to decipher it.
    if (path.extension() != ext)
        path += ext;
    if (kind == Kind::Speaker)
        h.speakerFolder = path.parent_path();

    auto copy = h.CopyObjectList(h.GetDevId());
    if (!copy) {
        ui->ShowMessage("", k.missingData, "OK");
        return -2;
    }
    if (kind == Kind::Setting)
        LogAt(LOG_DEBUG, "CDeviceHandler::StoreDeviceSettingDlg: ");
    if (kind == Kind::Speaker)
        LogAt(LOG_DEBUG, "CDeviceHandler::StoreSpeakerToDiskDlg: Store Speaker channel " + std::to_string(channel));
    if (kind != Kind::Setting)
        copy->version = "3";
    switch (kind) {
    case Kind::Preset:
        RemoveUnless(*copy, KeepPreset, [&](const ObjectO& o, bool kept) { h.ExportPresetTest(o, kept); });
        break;
    case Kind::Setting:
        RemoveUnless(*copy, KeepSetting, [&](const ObjectO& o, bool kept) {
            if (kept)
                h.ExportSettingTest(o, true);
        });
        break;
    case Kind::Speaker:
        RemoveUnless(
            *copy, [channel](const ObjectO& o) { return KeepSpeaker(o, channel); },
            [&](const ObjectO& o, bool kept) { h.ExportSpeakerTest(o, kept); });
        break;
    }
    copy->name = h.GetInfo().DevName;
    std::string text = WriteObjectList(*copy, k.mask, false, k.relative);
    if (!debug) {
        std::string enciphered;
        if (CryptClass2::CryptData(enciphered, text, ui->GetFileKey()) != 0) {
            ui->ShowMessage("Error", "The file key is not usable; nothing was written to " + path.string(), "OK");
            return -3;
        }
        text.swap(enciphered);
    }
    std::string error;
    if (!SaveFileAtomic(path, text, &error)) {
        LogAt(LOG_WARNING, "CDeviceHandler: " + error);
        ui->ShowMessage("Error", error, "OK");
        return -3;
    }
    return 0;
}

// Reads a chosen file into a copy of the device's list. 0 and the copy, or -1
// after telling the user why.
int ImportFile(CDeviceHandler& h, Kind kind, std::unique_ptr<ObjectList>& out)
{
    HandlerUi* ui = h.GetUi();
    if (!ui)
        return -1;
    const KindInfo& k = Info(kind);
    const bool debug = ui->IsDebugMode();
    FileDialogSpec spec;
    spec.title = k.openTitle;
    spec.typeName = k.typeName;
    spec.patterns = debug ? std::string("*") + k.plainExt + " *" + k.cryptExt : std::string("*") + k.cryptExt;
    spec.folder = ui->GetProgramFolder();
    auto chosen = ui->ChooseFile(spec);
    if (!chosen)
        return -1;
    auto copy = h.CopyObjectList(h.GetDevId());
    if (!copy) {
        ui->ShowMessage("", "Could not find device data", "OK");
        return -1;
    }
    const std::string name = chosen->string();
    const bool enciphered = EndsWith(name, k.cryptExt);
    // Plain files are the debug level's: outside it they are refused whatever
    // the chooser let through.
    if (!enciphered && !(debug && EndsWith(name, k.plainExt))) {
        ui->ShowMessage("", k.wrongFormat, "OK");
        return -1;
    }
    std::string bytes;
    if (!LoadFileBounded(*chosen, bytes, kMaxFileBytes) || bytes.empty()) {
        ui->ShowMessage("", k.readError, "OK");
        return -1;
    }
    if (enciphered) {
        std::string plain;
        if (CryptClass2::CryptData(plain, bytes, ui->GetFileKey()) != 0) {
            ui->ShowMessage("", k.readError, "OK");
            return -1;
        }
        bytes.swap(plain);
    }
    copy->SetDirty(static_cast<uint32_t>(-1), false);
    copy->name.clear();
    copy->type = -1; // the file says which type it is for
    ObjectXmlParse parse(name);
    const int parsed = ParseObjectList(*copy, bytes, k.mask, kind == Kind::Preset, GetLengthUnit(), &parse);
    // A file that is not an object list (or deciphers to garbage) is not of
    // this device's kind.
    if (parsed != 0 || copy->name != h.GetInfo().DevName) {
        ui->ShowMessage("", k.wrongFormat, "OK");
        return -1;
    }
    out = std::move(copy);
    return 0;
}

} // namespace

int CDeviceHandler::StorePresetToDiskDlg()
{
    return ExportFile(*this, Kind::Preset, 0);
}

int CDeviceHandler::StoreDeviceSettingDlg()
{
    return ExportFile(*this, Kind::Setting, 0);
}

int CDeviceHandler::StoreSpeakerToDiskDlg(int channel)
{
    if (!HasSpeakerSupport())
        return 0;
    return ExportFile(*this, Kind::Speaker, channel);
}

// --- import dialogs ------------------------------------------------------

int CDeviceHandler::LoadPresetFromDiskDlg()
{
    std::unique_ptr<ObjectList> copy;
    if (ImportFile(*this, Kind::Preset, copy) != 0)
        return -1;
    RemoveUnless(*copy, KeepPreset, [](const ObjectO& o, bool kept) {
        if (kept)
            LogAt(LOG_DEBUG, "CDeviceHandler::LoadPresetFromDiskDlg: Load Obj(" + Ref(o));
    });
    if (LoadOL(*copy) != 0) {
        ui_->ShowMessage("", Info(Kind::Preset).wrongFormat, "OK");
        return -1;
    }
    return 0;
}

int CDeviceHandler::LoadDeviceSettingDlg()
{
    std::unique_ptr<ObjectList> copy;
    if (ImportFile(*this, Kind::Setting, copy) != 0)
        return -1;
    if (LoadOL(*copy) != 0) {
        ui_->ShowMessage("", Info(Kind::Setting).wrongFormat, "OK");
        return -1;
    }
    return 0;
}

int CDeviceHandler::LoadSpeakerFromDiskDlg(int channel)
{
    std::unique_ptr<ObjectList> copy;
    if (ImportFile(*this, Kind::Speaker, copy) != 0)
        return -1;
    RemoveUnless(
        *copy, [](const ObjectO& o) { return (o.GetFlagWord() & ObjectWordBits::SPK_LIB) != 0; },
        [](const ObjectO& o, bool kept) {
            if (kept)
                LogAt(LOG_DEBUG, "CDeviceHandler::LoadSpeakerFromDiskDlg: Load Obj(" + Ref(o));
        });
    if (copy->GetType() != GetInfo().Type) {
        LogAt(LOG_NOTE, "CDeviceHandler::LoadOL: Error wrong Preset");
        ui_->ShowMessage("", Info(Kind::Speaker).wrongFormat, "OK");
        return -1;
    }
    ApplySpeakerToChannel(*copy, channel);
    return 0;
}

int CDeviceHandler::ApplySpeakerToChannel(const ObjectList& speaker, int channel)
{
    // The file holds the speaker under the numbers of channel 0's objects;
    // each object's per-channel steps give its counterpart on the channel.
    auto live = CopyObjectList(GetDevId());
    if (!live || channel < 0)
        return 0;
    int sent = 0;
    for (int i = 0; i < speaker.GetCount(); ++i) {
        const ObjectO& o = speaker[i];
        if (!o.IsClean() || o.IsVirtual() || !(o.GetFlagWord() & ObjectWordBits::SPK_LIB) || o.ch != 0)
            continue;
        const int id = o.id + channel * o.inc_id();
        const int sid = o.sid + channel * o.inc_sid();
        if (id < 0 || id > 0xFFFF || sid < 0 || sid > 0xFFFF)
            continue;
        const ObjectO* target = live->Find(ObjectKey::Make(static_cast<uint16_t>(id), static_cast<uint16_t>(sid)));
        if (!target || !(target->GetFlagWord() & ObjectWordBits::SPK_LIB) || target->ch != channel)
            continue;
        auto value = target->Clone();
        if (!value->CopyValues(o))
            continue;
        if (DispatchObject(*value) >= 0)
            ++sent;
    }
    if (sent > 0 && GetSpeakerCount() > 0) {
        PauseKeepingGuiAlive(30);
        CControl(6, 0, 0);
    }
    return sent;
}

int CDeviceHandler::LoadOL(ObjectList& list)
{
    LogAt(LOG_DEBUG, "CDeviceHandler::LoadOL");
    if (list.GetType() != GetInfo().Type) {
        LogAt(LOG_NOTE, "CDeviceHandler::LoadOL: Error wrong Preset");
        return -1;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        const ObjectO& o = list[i];
        if (o.IsClean() && !o.IsVirtual())
            DispatchObject(o);
    }
    if (GetSpeakerCount() > 0) {
        PauseKeepingGuiAlive(30);
        CControl(6, 0, 0);
    }
    return 0;
}

void CDeviceHandler::LoadSpeaker(int speaker, int channel)
{
    SetLocalValueI32(ObjectKey::Make(5, static_cast<uint16_t>(14 + channel)), speaker, HandlerFlags::NOT_USER, false);
    SendWriteI32(5, 14 + channel, speaker);
    if (HasSpeakerSupport())
        ResetSpeakerChangeCount(channel);
    CControl(6, 0, 0);
    if (Wait(STORE_WAIT_MS) < 0)
        LogAt(LOG_WARNING, "CDeviceHandler::LoadSpeaker: Error on loading Timeout: Speaker");
}

void CDeviceHandler::SpeakerManagerFromMenu()
{
    if (Host())
        Host()->SpeakerManagerFill(GetDevId(), -1);
}

// --- menus ---------------------------------------------------------------

std::vector<HandlerMenuEntry> CDeviceHandler::ShowPresetMenu()
{
    std::vector<HandlerMenuEntry> m;
    m.push_back({"Export from DSP to File", 20, true, false, [this] { StorePresetLibraryFromDSPToFileDlg(); }, {}});
    m.push_back({"Import from File to DSP", 19, true, false, [this] { LoadPresetLibraryFromFileToDSPDlg(); }, {}});
    return m;
}

std::vector<HandlerMenuEntry> CDeviceHandler::ShowSpeakerMenu()
{
    std::vector<HandlerMenuEntry> m;
    if (!HasSpeakerSupport())
        return m;
    m.push_back({"Export from DSP to File", 20, true, false, [this] { StoreSpeakerLibraryFromDSPToFileDlg(); }, {}});
    m.push_back({"Import from File to DSP", 19, true, false, [this] { LoadSpeakerLibraryFromFileToDSPDlg(); }, {}});
    return m;
}

std::vector<HandlerMenuEntry> CDeviceHandler::ShowMenue()
{
    std::vector<HandlerMenuEntry> m;
    if (!ui_)
        return m;
    CDeviceHandler* h = ui_->FindDevice(GetDevId());
    if (!h) {
        LogAt(LOG_NOTE, "CDeviceHandler::ShowMenue: Device not found. devid=" + std::to_string(GetDevId()));
        return m;
    }
    // A device without a tile (a virtual one) has its menu too: its entries
    // then run through the host instead of the tile.
    const bool debug = ui_->IsDebugMode();
    const bool manufacturer = ui_->IsManufacturerMode();
    const bool superDevice = ui_->IsSuperUserDevice(h->GetDevId());
    const bool online = h->GetFlags() & FLAG_ONLINE;
    const bool real = h->IsRealDevice();
    const bool view = h->HasViewControl();
    const int type = h->GetInfo().Type;
    auto add = [&m](std::string text, int icon, std::function<void()> action, bool enabled = true) {
        m.push_back({std::move(text), icon, enabled, false, std::move(action), {}});
    };
    const int devId = h->GetDevId();
    add("Edit", 119, [h] { h->EditConnection(); });
    if (debug) {
        add("Show Info", 59, [h] { h->ShowInfoFromMenu(); });
        add("Edit Objects", 119, [h, devId] { h->EditObjectsFromMenu(devId); });
    }
    m.push_back(HandlerMenuEntry::Separator());
    HandlerUi* ui = ui_;
    // Type 99 is the line-array family and also what a device of a model the
    // product table does not know is added as; only the latter lacks what
    // the menu offers beyond giving it a type or removing it.
    if (type == 99 && !ui_->IsKnownProduct(h->GetInfo().DevName)) {
        if (manufacturer)
            add("Set DeviceType", 11, [ui, devId] { ui->OpenDeviceTypeDialog(devId); }, !view);
        add("Remove Device", 15, [h] { h->RemoveFromMenu(); });
        return m;
    }
    add("Remove Device", 15, [h] { h->RemoveFromMenu(); });
    if (!h->IsInAnyGroup())
        add("Clear Group Param", 15, [h] { h->ClearGroupParamFromMenu(); });
    m.push_back(HandlerMenuEntry::Separator());
    add("Export Preset to File", 20, [h] { h->ExportPresetFromMenu(); });
    add("Import Preset from File", 19, [h] { h->ImportPresetFromMenu(); });
    if (manufacturer || superDevice || ui_->UserCanEditPresetLibrary())
        m.push_back({"Preset Library", 115, true, false, nullptr, h->ShowPresetMenu()});
    if (h->GetSpeakerCount() != 0) {
        m.push_back(HandlerMenuEntry::Separator());
        if (manufacturer || superDevice) {
            m.push_back({"Export Speaker to File", 20, true, false, nullptr, h->ExportSpeakerFromMenu()});
            add("Speaker Manager", -1, [h] { h->SpeakerManagerFromMenu(); });
        }
        if (manufacturer || superDevice || ui_->UserCanEditSpeakerLibrary())
            m.push_back({"Speaker Library", 115, true, false, nullptr, h->ShowSpeakerMenu()});
    }
    m.push_back(HandlerMenuEntry::Separator());
    add("Export Device Setting", 20, [h] { h->ExportDeviceSettingFromMenu(); });
    add("Import Device Setting", 19, [h] { h->ImportDeviceSetting(); });
    if (online) {
        m.push_back(HandlerMenuEntry::Separator());
        if (!view)
            add("Reload", 16, [h] { h->ReloadFromMenu(); });
        else
            add("Repush", -1, [h] { h->RepushFromMenu(); });
        if (manufacturer)
            add("Set DeviceType", 11, [ui, devId] { ui->OpenDeviceTypeDialog(devId); }, !view);
        add("Disconnect", 92, [h] { h->DisconnectFromMenu(); });
        m.push_back(HandlerMenuEntry::Separator());
        add("Update Firmware", 110, [h] { h->UpdateFirmwareFromMenu(); });
    } else if (real) {
        m.push_back(HandlerMenuEntry::Separator());
        add("Reconnect", 91, [h] { h->ReconnectFromMenu(); });
    }
    return m;
}
