#include "app/MainMixer.h"
#include "app/MainInstalled.h"
#include "app/MainLibrary.h"
#include "app/MixerDeviceAccess.h"
#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "library/LibraryMixer.h"
#include "library/ui/LibraryMixerDlg.h"
#include "library/ui/QtLibraryPrompts.h"

#include <QPushButton>

#include <functional>
#include <utility>
#include <vector>

MainMixer::MainMixer(Orvilla3& main_) : main(main_) {}

MainMixer::~MainMixer() = default;

void MainMixer::InitLibraryMixer()
{
    if (libraryMixer)
        return;
    libraryMixerDlg = std::make_unique<LibraryMixerDlg>(main.Library().StatusSink(), &main);
    libraryMixer = std::make_unique<LibraryMixer>(main.Library().Context(), *libraryMixerDlg);
    InitImport();
    InitAssembly();
    libraryMixerDlg->Bind(*libraryMixer);
    mixerDevices = std::make_unique<MixerDeviceAccess>(main.System());
    libraryMixer->SetDeviceSource(mixerDevices.get());
}

void MainMixer::InitImport()
{
    LibraryMixer::ImportHost& host = libraryMixer->importHost;
    // A library's device type counts as installed only when one product entry
    // carries both its name and its id.
    host.productInstalled = [this](const std::string& name, int type) {
        const PRODUCTNAMES& products = main.Installed().GetProductNames();
        for (int i = 0; i < products.GetCount(); ++i)
            if (products[i].ProductName == name && products[i].Type == type)
                return true;
        return false;
    };
    host.showProgress = [this](int total, const std::string& text) { main.ShowProgress(total, text); };
    host.setProgress = [this](int pos, int total, const std::string& text) { main.SetProgress(pos, total, text); };
    host.closeProgress = [this] { main.CloseProgress(); };
}

void MainMixer::InitAssembly()
{
    LibraryMixer& mixer = *libraryMixer;
    LibraryMixerDlg& dlg = *libraryMixerDlg;

    MixerArrayCtrl* presetLeft = dlg.Array(false, true);
    presetLeft->WhenDrag = [&mixer] { return mixer.DragPresetMixerLeft(); };
    presetLeft->WhenDrop = [&mixer](int row, const MixerDrop& drop, bool release) {
        return mixer.DnDInsertPresetMixerLeft(row, drop, release);
    };
    MixerArrayCtrl* presetRight = dlg.Array(false, false);
    presetRight->WhenDrag = [&mixer] { return mixer.DragPresetMixerRight(); };
    presetRight->WhenDrop = [&mixer](int row, const MixerDrop& drop, bool release) {
        return mixer.DnDInsertPresetMixerRight(row, drop, release);
    };
    MixerArrayCtrl* speakerLeft = dlg.Array(true, true);
    speakerLeft->WhenDrag = [&mixer] { return mixer.DragSpeakerMixerLeft(); };
    speakerLeft->WhenDrop = [&mixer](int row, const MixerDrop& drop, bool release) {
        return mixer.DnDInsertSpeakerMixerLeft(row, drop, release);
    };
    MixerArrayCtrl* speakerRight = dlg.Array(true, false);
    speakerRight->WhenDrag = [&mixer] { return mixer.DragSpeakerMixerRight(); };
    speakerRight->WhenDrop = [&mixer](int row, const MixerDrop& drop, bool release) {
        return mixer.DnDInsertSpeakerMixerRight(row, drop, release);
    };

    // The buttons of both tabs.
    const auto bind = [this](QPushButton* button, std::function<void()> action) {
        QObject::connect(button, &QPushButton::clicked, &main, [action = std::move(action)] { action(); });
    };
    bind(dlg.presetMixer->importPresetLeft, [&mixer] { mixer.ImportLibraryFileLibMixer(true, false); });
    bind(dlg.presetMixer->importPresetRight, [&mixer] { mixer.ImportLibraryFileLibMixer(false, false); });
    bind(dlg.speakerMixer->importSpeakerLeft, [&mixer] { mixer.ImportLibraryFileLibMixer(true, true); });
    bind(dlg.speakerMixer->importSpeakerRight, [&mixer] { mixer.ImportLibraryFileLibMixer(false, true); });
    bind(dlg.presetMixer->defaultPreset, [&mixer] { mixer.ImportPresetFileLibMixer(); });
    bind(dlg.speakerMixer->defaultSpeaker, [&mixer] { mixer.ImportSpeakerFileLibMixer(); });
    bind(dlg.presetMixer->exportPresetLeft, [&mixer] { mixer.ExportPresetLibMixer(); });
    bind(dlg.speakerMixer->exportSpeakerLeft, [&mixer] { mixer.ExportSpeakerLibMixer(); });
    bind(dlg.presetMixer->deleteSelectedPreset, [&mixer] { mixer.ClearSelectedPresets(); });
    bind(dlg.speakerMixer->deleteSelectedSpeaker, [&mixer] { mixer.ClearSelectedSpeakers(); });
}

void MainMixer::OpenLibraryMixer()
{
    InitLibraryMixer();
    FillLibTypeLists();
    libraryMixer->NewPresetLibraries();
    libraryMixer->NewSpeakerLibraries();
    libraryMixer->FillPresetDeviceList();
    libraryMixer->FillSpeakerDeviceList();
    libraryMixerDlg->exec();
    // However the window ended, the next opening starts from the empty mixer.
    libraryMixer->ResetLibraryMixer();
}

void MainMixer::FillLibTypeLists()
{
    if (!libraryMixer)
        return;
    const PRODUCTNAMES& productNames = main.Installed().GetProductNames();
    std::vector<LibraryProduct> products;
    for (int i = 0; i < productNames.GetCount(); ++i)
        products.push_back({productNames[i].Type, productNames[i].ProductName});
    LibraryAccess access;
    access.manufacturer = Orvilla3::IsManufacturerMode();
    access.userCanEditPresetLibrary = main.Settings().userCanEditPresetLibrary;
    access.userCanEditSpeakerLibrary = main.Settings().userCanEditSpeakerLibrary;
    access.isSuperUserType = [](const std::string& name) { return Orvilla3::IsSuperUserType(name); };
    libraryMixer->FillLibTypeLists(products, access);
}
