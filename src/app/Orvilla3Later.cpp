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








// ---- Library mixer
void Orvilla3::ClearSelectedPresets() {}

void Orvilla3::ClearSelectedSpeakers() {}

void Orvilla3::CheckPresetLibForExport() {}

void Orvilla3::CheckSpeakerLibForExport() {}

void Orvilla3::ExportPresetLibMixer() {}

void Orvilla3::ExportSpeakerLibMixer() {}


void Orvilla3::DragPresetMixerLeft() {}

void Orvilla3::DragPresetMixerRight() {}

void Orvilla3::DragSpeakerMixerLeft() {}

void Orvilla3::DragSpeakerMixerRight() {}

void Orvilla3::DnDInsertPresetMixerLeft() {}

void Orvilla3::DnDInsertPresetMixerRight() {}

void Orvilla3::DnDInsertSpeakerMixerLeft() {}

void Orvilla3::DnDInsertSpeakerMixerRight() {}
