// The library mixer's opening and its device panes: the type selectors by
// access level, the lists of real devices, and reading a device's preset or
// speaker library into the auxiliary library of its tab.
//
// A read takes seconds: the device source runs the handler's transfer as a
// worker job and serves the GUI thread's events meanwhile, so this code can be
// re-entered (another choice in a device list, the mixer closed) while a read
// is under way. Such a choice is refused, and a read that the closing or a new
// main type overtook is dropped instead of filling a mixer that moved on.

#include "library/LibraryMixer.h"

#include "foundation/Log.h"
#include "foundation/Translate.h"

#include <algorithm>
#include <array>

namespace {

// The device types whose speaker libraries the mixer builds.
constexpr std::array<int, 9> kMixerSpeakerTypes{102, 107, 108, 114, 117, 118, 120, 121, 122};

const char* DropCB(bool speaker)
{
    return speaker ? "LibraryMixer::LibMixerSpeakerDeviceDropCB" : "LibraryMixer::LibMixerPresetDeviceDropCB";
}

} // namespace

bool LibraryMixer::IsMixerSpeakerType(int typeId)
{
    return std::find(kMixerSpeakerTypes.begin(), kMixerSpeakerTypes.end(), typeId) != kMixerSpeakerTypes.end();
}

// --- the type selectors ---------------------------------------------------------------

LibraryTypeLists LibraryMixer::MixerTypeLists(const std::vector<LibraryProduct>& products, const LibraryAccess& access)
{
    LibraryTypeLists lists;
    for (const LibraryProduct& p : products) {
        if (p.name == "Unknown" || p.name == "TestGUI")
            continue;
        const bool superUser = access.isSuperUserType && access.isSuperUserType(p.name);
        if (access.manufacturer || access.userCanEditPresetLibrary || superUser)
            lists.preset.push_back({p.type, p.name});
        if ((access.manufacturer || access.userCanEditSpeakerLibrary || superUser) && IsMixerSpeakerType(p.type))
            lists.speaker.push_back({p.type, p.name});
    }
    return lists;
}

void LibraryMixer::FillLibTypeLists(const std::vector<LibraryProduct>& products, const LibraryAccess& access)
{
    // Emptied first: whatever ended the last opening, the selectors never
    // carry its entries into this one.
    selectPresetLibType.Clear();
    selectSpeakerLibType.Clear();
    const LibraryTypeLists lists = MixerTypeLists(products, access);
    selectPresetLibType.entries = lists.preset;
    selectSpeakerLibType.entries = lists.speaker;
    for (MixerTypeSelector* s : {&selectPresetLibType, &selectSpeakerLibType})
        s->selected = s->entries.empty() ? -1 : 0;
    Shown();
}

// --- the device lists ------------------------------------------------------------------

void LibraryMixer::FillDeviceList(bool speaker)
{
    MixerDevicePane& pane = speaker ? LibMixerSpeakerDeviceRight : LibMixerPresetDeviceRight;
    pane.devices.clear();
    pane.deviceIds.clear();
    pane.selected = -1;
    (speaker ? speakerChosen_ : presetChosen_) = -1;
    const std::vector<MixerDeviceEntry> all =
        deviceSource_ ? deviceSource_->MixerDevices() : std::vector<MixerDeviceEntry>();
    auto placeholder = [&pane](const char* text) {
        pane.devices = {Tr(text)};
        pane.deviceIds.clear();
        pane.selected = 0;
        pane.editable = false;
    };
    if (all.empty()) {
        placeholder("No Real Device Available");
        Shown();
        return;
    }
    pane.editable = true;
    std::vector<const MixerDeviceEntry*> listed;
    for (const MixerDeviceEntry& d : all)
        if (d.real && (!speaker || d.speakerSupport))
            listed.push_back(&d);
    if (listed.empty()) {
        placeholder(speaker ? "No Real Device With Speaker Lib" : "No Real Device Available");
        Shown();
        return;
    }
    for (const MixerDeviceEntry* d : listed) {
        // Two devices of one name are told apart by their addresses.
        const bool shared = std::count_if(listed.begin(), listed.end(), [d](const MixerDeviceEntry* o) {
                                return o->info.UserName == d->info.UserName;
                            }) > 1;
        pane.devices.push_back(shared ? d->info.UserName + " (" + d->info.Con.FormatIP() + ")" : d->info.UserName);
        pane.deviceIds.push_back(d->devId);
    }
    Shown();
}

void LibraryMixer::FillPresetDeviceList()
{
    FillDeviceList(false);
}

void LibraryMixer::FillSpeakerDeviceList()
{
    FillDeviceList(true);
}

// --- reading a device's library ----------------------------------------------------------

void LibraryMixer::ReadDeviceLibrary(bool speaker)
{
    MixerDevicePane& pane = speaker ? LibMixerSpeakerDeviceRight : LibMixerPresetDeviceRight;
    int& chosen = speaker ? speakerChosen_ : presetChosen_;
    if (deviceReadRunning_) {
        LogAt(LOG_NOTE, std::string(DropCB(speaker)) + ": a device library is being read; choice refused");
        pane.selected = chosen;
        Shown();
        return;
    }
    const int i = pane.selected;
    if (i < 0 || i >= static_cast<int>(pane.deviceIds.size()))
        return;
    chosen = i;
    const int devId = pane.deviceIds[static_cast<size_t>(i)];
    MixerDeviceEntry device;
    if (!deviceSource_ || !deviceSource_->FindMixerDevice(devId, device)) {
        LogAt(LOG_NOTE,
              std::string(speaker ? "Orvilla3::LibMixerSpeakerDeviceDropCB" : "Orvilla3::LibMixerPresetDeviceDropCB") +
                  ": Device not found.");
        return;
    }
    SetMixerLib(speaker, false);
    const MixerType main = speaker ? mainSpeakerType : mainPresetType;
    if (device.info.Type != main.id || device.info.DevName != main.name) {
        prompts_.Exclamation(
            Tr("Preset Library Type does not match Main Lib type. Import or select same type for the Main Library"));
        return;
    }

    DeviceObjectMap library;
    const unsigned resets = resets_;
    deviceReadRunning_ = true;
    const int r = deviceSource_->ReadMixerLibrary(devId, speaker, library);
    deviceReadRunning_ = false;

    const MixerType now = speaker ? mainSpeakerType : mainPresetType;
    if (resets != resets_ || now.id != main.id || now.name != main.name) {
        LogAt(LOG_NOTE, std::string(DropCB(speaker)) +
                            ": the mixer was closed or its main type changed during the "
                            "read; the library read from devid=" +
                            std::to_string(devId) + " is dropped");
        return;
    }
    if (r != 0 || library.GetCount() < 1) {
        LogAt(LOG_WARNING,
              std::string(speaker ? "Orvilla3::LibMixerSpeakerDeviceDropCB" : "Orvilla3::LibMixerDeviceDropCB") +
                  ": ERROR reading Preset Lib from Device");
        return;
    }
    // The name of the library read: the preset library's is (9, 9), the
    // speaker library's (9, 6), each split into a text and a number.
    library.title = speaker ? device.info.TypeName : device.info.LibName;
    library.version = std::to_string(speaker ? device.info.TypeNumber : device.info.LibNumber);
    Library(speaker, false) = library;
    ShowLibraryInMixer(library, false, speaker);
    pane.Info_Dev_Type = device.info.DevName;
    pane.Info_Dev_Name = device.info.UserName;
    pane.Info_Dev_IP = device.info.Con.FormatIP();
    pane.Info_Dev_devid = std::to_string(device.devId);
    Shown();
}

void LibraryMixer::LibMixerPresetDeviceDropCB()
{
    ReadDeviceLibrary(false);
}

void LibraryMixer::LibMixerSpeakerDeviceDropCB()
{
    ReadDeviceLibrary(true);
}
