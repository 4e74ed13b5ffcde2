// The operations of the main window not built yet. Each answers the "none" or
// failure value of its description, so a caller sees a plain refusal: void
// operations do nothing, int results are -1, bool results false, texts, lists
// and images empty, pointers null.

#include "app/Orvilla3.h"

#include "foundation/FramedStream.h"
#include "foundation/Log.h"

// ---- Main window object
QImage Orvilla3::GetImage(const std::string&)
{
    // Pictures come from the GUI objects' image cache; the main window keeps
    // none of its own.
    return {};
}

void Orvilla3::SyncDeviceView() {}


// ---- Foundation services

// ---- User settings file

// ---- Main window initialisation, dock panes, timer, toolbar

// ---- Device-type table and GUI style
// ---- Menus, dialog set-up, settings dialogs

namespace {
// A menu entry of a window still to come answers in the status line rather
// than doing nothing, so the user knows the click was taken.
std::string NotInThisVersion(const char* entry)
{
    return std::string("\"") + entry + "\" is not available in this version";
}
constexpr std::uint32_t kNotInThisVersionColour = 0x0080FF;
} // namespace







// ---- Library mixer
void Orvilla3::OpenLibraryMixer() { SetStatus(NotInThisVersion("Library Mixer"), 5000, kNotInThisVersionColour); }

void Orvilla3::FillLibTypeLists() {}

void Orvilla3::FillPresetDeviceList() {}

void Orvilla3::FillSpeakerDeviceList() {}

void Orvilla3::ClearSelectedPresets() {}

void Orvilla3::ClearSelectedSpeakers() {}

void Orvilla3::CheckPresetLibForExport() {}

void Orvilla3::CheckSpeakerLibForExport() {}

void Orvilla3::ExportPresetLibMixer() {}

void Orvilla3::ExportSpeakerLibMixer() {}

void Orvilla3::ImportLibraryFileLibMixer(bool, bool) {}

void Orvilla3::ImportPresetFileLibMixer() {}

void Orvilla3::ImportSpeakerFileLibMixer() {}

void Orvilla3::ImportLibMixerCB() {}

int Orvilla3::ImportPresetLibMixerCB(const std::string&, bool, bool)
{
    return -1;
}

int Orvilla3::ReadPresetFileForLib(const std::string&, int)
{
    return -1;
}

int Orvilla3::ReadSpeakerFileForLib(const std::string&, int)
{
    return -1;
}

int Orvilla3::ReadPresetLibFileForLib(const std::string&, bool)
{
    return -1;
}

int Orvilla3::ReadSpeakerLibFileForLib(const std::string&, bool)
{
    return -1;
}

int Orvilla3::ReadSettingFileForLib(const std::string&)
{
    return -1;
}

void Orvilla3::LibMixerDeviceDropCB() {}

void Orvilla3::LibMixerPresetDeviceDropCB() {}

void Orvilla3::LibMixerSpeakerDeviceDropCB() {}

void Orvilla3::DragPresetMixerLeft() {}

void Orvilla3::DragPresetMixerRight() {}

void Orvilla3::DragSpeakerMixerLeft() {}

void Orvilla3::DragSpeakerMixerRight() {}

void Orvilla3::DnDInsertPresetMixerLeft() {}

void Orvilla3::DnDInsertPresetMixerRight() {}

void Orvilla3::DnDInsertSpeakerMixerLeft() {}

void Orvilla3::DnDInsertSpeakerMixerRight() {}

void Orvilla3::WriteDropPresetMixerLeft(const std::vector<int>&, int, bool) {}

void Orvilla3::WriteDropSpeakerMixerLeft(const std::vector<int>&, int, bool) {}
