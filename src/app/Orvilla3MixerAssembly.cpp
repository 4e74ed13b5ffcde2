// Assembling and writing a library in the library mixer as operations of the
// main window: the slot lists' drags and drops, "Export" and "Delete
// Selected" of both tabs. They forward to the mixer.

#include "app/Orvilla3.h"

#include "library/LibraryMixer.h"
#include "library/ui/LibraryMixerDlg.h"

#include <QPushButton>

void Orvilla3::InitLibraryMixerAssembly()
{
    if (!libraryMixer || !libraryMixerDlg)
        return;
    LibraryMixerDlg& dlg = *libraryMixerDlg;

    MixerArrayCtrl* presetLeft = dlg.Array(false, true);
    presetLeft->WhenDrag = [this] { return DragPresetMixerLeft(); };
    presetLeft->WhenDrop = [this](int row, const MixerDrop& drop, bool release) {
        return DnDInsertPresetMixerLeft(row, drop, release);
    };
    MixerArrayCtrl* presetRight = dlg.Array(false, false);
    presetRight->WhenDrag = [this] { return DragPresetMixerRight(); };
    presetRight->WhenDrop = [this](int row, const MixerDrop& drop, bool release) {
        return DnDInsertPresetMixerRight(row, drop, release);
    };
    MixerArrayCtrl* speakerLeft = dlg.Array(true, true);
    speakerLeft->WhenDrag = [this] { return DragSpeakerMixerLeft(); };
    speakerLeft->WhenDrop = [this](int row, const MixerDrop& drop, bool release) {
        return DnDInsertSpeakerMixerLeft(row, drop, release);
    };
    MixerArrayCtrl* speakerRight = dlg.Array(true, false);
    speakerRight->WhenDrag = [this] { return DragSpeakerMixerRight(); };
    speakerRight->WhenDrop = [this](int row, const MixerDrop& drop, bool release) {
        return DnDInsertSpeakerMixerRight(row, drop, release);
    };

    const auto bind = [this](QPushButton* button, std::function<void()> action) {
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    };
    bind(dlg.presetMixer->exportPresetLeft, [this] { ExportPresetLibMixer(); });
    bind(dlg.speakerMixer->exportSpeakerLeft, [this] { ExportSpeakerLibMixer(); });
    bind(dlg.presetMixer->deleteSelectedPreset, [this] { ClearSelectedPresets(); });
    bind(dlg.speakerMixer->deleteSelectedSpeaker, [this] { ClearSelectedSpeakers(); });
}

MixerDrag Orvilla3::DragPresetMixerLeft() const
{
    return libraryMixer ? libraryMixer->DragPresetMixerLeft() : MixerDrag();
}

MixerDrag Orvilla3::DragPresetMixerRight() const
{
    return libraryMixer ? libraryMixer->DragPresetMixerRight() : MixerDrag();
}

MixerDrag Orvilla3::DragSpeakerMixerLeft() const
{
    return libraryMixer ? libraryMixer->DragSpeakerMixerLeft() : MixerDrag();
}

MixerDrag Orvilla3::DragSpeakerMixerRight() const
{
    return libraryMixer ? libraryMixer->DragSpeakerMixerRight() : MixerDrag();
}

bool Orvilla3::DnDInsertPresetMixerLeft(int row, const MixerDrop& drop, bool release)
{
    return libraryMixer && libraryMixer->DnDInsertPresetMixerLeft(row, drop, release);
}

bool Orvilla3::DnDInsertPresetMixerRight(int row, const MixerDrop& drop, bool release)
{
    return libraryMixer && libraryMixer->DnDInsertPresetMixerRight(row, drop, release);
}

bool Orvilla3::DnDInsertSpeakerMixerLeft(int row, const MixerDrop& drop, bool release)
{
    return libraryMixer && libraryMixer->DnDInsertSpeakerMixerLeft(row, drop, release);
}

bool Orvilla3::DnDInsertSpeakerMixerRight(int row, const MixerDrop& drop, bool release)
{
    return libraryMixer && libraryMixer->DnDInsertSpeakerMixerRight(row, drop, release);
}

bool Orvilla3::CheckPresetLibForExport()
{
    return libraryMixer && libraryMixer->CheckPresetLibForExport();
}

bool Orvilla3::CheckSpeakerLibForExport()
{
    return libraryMixer && libraryMixer->CheckSpeakerLibForExport();
}

void Orvilla3::ExportPresetLibMixer()
{
    if (libraryMixer)
        libraryMixer->ExportPresetLibMixer();
}

void Orvilla3::ExportSpeakerLibMixer()
{
    if (libraryMixer)
        libraryMixer->ExportSpeakerLibMixer();
}

void Orvilla3::ClearSelectedPresets()
{
    if (libraryMixer)
        libraryMixer->ClearSelectedPresets();
}

void Orvilla3::ClearSelectedSpeakers()
{
    if (libraryMixer)
        libraryMixer->ClearSelectedSpeakers();
}
