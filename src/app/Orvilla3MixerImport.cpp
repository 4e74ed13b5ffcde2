// The library mixer's imports as operations of the main window: they forward
// to the mixer, which takes the product table and the progress display from
// here.

#include "app/Orvilla3.h"

#include "library/LibraryMixer.h"
#include "library/ui/LibraryMixerDlg.h"

#include <QPushButton>

void Orvilla3::InitLibraryMixerImport()
{
    if (!libraryMixer)
        return;
    LibraryMixer::ImportHost& host = libraryMixer->importHost;
    // A library's device type counts as installed only when one product entry
    // carries both its name and its id.
    host.productInstalled = [this](const std::string& name, int type) {
        for (int i = 0; i < productNames.GetCount(); ++i)
            if (productNames[i].ProductName == name && productNames[i].Type == type)
                return true;
        return false;
    };
    host.showProgress = [this](int total, const std::string& text) { ShowProgress(total, text); };
    host.setProgress = [this](int pos, int total, const std::string& text) { SetProgress(pos, total, text); };
    host.closeProgress = [this] { CloseProgress(); };

    // The import buttons of both tabs.
    LibraryMixerDlg& dlg = *libraryMixerDlg;
    const auto bind = [this](QPushButton* button, std::function<void()> action) {
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    };
    bind(dlg.presetMixer->importPresetLeft, [this] { ImportLibraryFileLibMixer(true, false); });
    bind(dlg.presetMixer->importPresetRight, [this] { ImportLibraryFileLibMixer(false, false); });
    bind(dlg.speakerMixer->importSpeakerLeft, [this] { ImportLibraryFileLibMixer(true, true); });
    bind(dlg.speakerMixer->importSpeakerRight, [this] { ImportLibraryFileLibMixer(false, true); });
    bind(dlg.presetMixer->defaultPreset, [this] { ImportPresetFileLibMixer(); });
    bind(dlg.speakerMixer->defaultSpeaker, [this] { ImportSpeakerFileLibMixer(); });
}

void Orvilla3::ImportLibraryFileLibMixer(bool main, bool speaker)
{
    if (libraryMixer)
        libraryMixer->ImportLibraryFileLibMixer(main, speaker);
}

void Orvilla3::ImportPresetFileLibMixer()
{
    if (libraryMixer)
        libraryMixer->ImportPresetFileLibMixer();
}

void Orvilla3::ImportSpeakerFileLibMixer()
{
    if (libraryMixer)
        libraryMixer->ImportSpeakerFileLibMixer();
}

int Orvilla3::ImportPresetLibMixerCB(const std::string& library, bool main, bool speaker)
{
    return libraryMixer ? libraryMixer->ImportPresetLibMixerCB(library, main, speaker) : -1;
}

int Orvilla3::ReadPresetFileForLib(const std::string& path, int slot)
{
    return libraryMixer ? libraryMixer->ReadPresetFileForLib(path, slot) : -1;
}

int Orvilla3::ReadSpeakerFileForLib(const std::string& path, int slot)
{
    return libraryMixer ? libraryMixer->ReadSpeakerFileForLib(path, slot) : -1;
}

int Orvilla3::ReadPresetLibFileForLib(const std::string& path, bool main)
{
    return libraryMixer ? libraryMixer->ReadPresetLibFileForLib(path, main) : -1;
}

int Orvilla3::ReadSpeakerLibFileForLib(const std::string& path, bool main)
{
    return libraryMixer ? libraryMixer->ReadSpeakerLibFileForLib(path, main) : -1;
}

int Orvilla3::ReadSettingFileForLib(const std::string& path)
{
    return libraryMixer ? libraryMixer->ReadSettingFileForLib(path) : -1;
}

void Orvilla3::WriteDropPresetMixerLeft(const std::vector<int>& numbers, const std::vector<std::string>& names, int row,
                                        bool fromMain)
{
    if (libraryMixer)
        libraryMixer->WriteDropPresetMixerLeft(numbers, names, row, fromMain);
}

void Orvilla3::WriteDropSpeakerMixerLeft(const std::vector<int>& numbers, const std::vector<std::string>& names,
                                         int row, bool fromMain)
{
    if (libraryMixer)
        libraryMixer->WriteDropSpeakerMixerLeft(numbers, names, row, fromMain);
}
