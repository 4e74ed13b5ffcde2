// Tools > "Library Mixer": opening the mixer with the type lists of the
// current access level and the system's real devices, and the device panes'
// reads, which the mixer runs through the device system.

#include "app/MixerDeviceAccess.h"
#include "app/Orvilla3.h"

void Orvilla3::InitMixerDevices()
{
    if (!mixerDevices)
        mixerDevices = std::make_unique<MixerDeviceAccess>(static_cast<DeviceSystem&>(*this));
    if (libraryMixer)
        libraryMixer->SetDeviceSource(mixerDevices.get());
}

void Orvilla3::OpenLibraryMixer()
{
    InitLibraryMixer();
    if (!libraryMixer || !libraryMixerDlg)
        return;
    FillLibTypeLists();
    NewPresetLibraries();
    NewSpeakerLibraries();
    FillPresetDeviceList();
    FillSpeakerDeviceList();
    libraryMixerDlg->exec();
    // However the window ended, the next opening starts from the empty mixer.
    ResetLibraryMixer();
}

void Orvilla3::FillLibTypeLists()
{
    if (!libraryMixer)
        return;
    std::vector<LibraryProduct> products;
    for (int i = 0; i < productNames.GetCount(); ++i)
        products.push_back({productNames[i].Type, productNames[i].ProductName});
    LibraryAccess access;
    access.manufacturer = IsManufacturerMode();
    access.userCanEditPresetLibrary = userCanEditPresetLibrary;
    access.userCanEditSpeakerLibrary = userCanEditSpeakerLibrary;
    access.isSuperUserType = [](const std::string& name) { return Orvilla3::IsSuperUserType(name); };
    libraryMixer->FillLibTypeLists(products, access);
}

void Orvilla3::FillPresetDeviceList()
{
    if (libraryMixer)
        libraryMixer->FillPresetDeviceList();
}

void Orvilla3::FillSpeakerDeviceList()
{
    if (libraryMixer)
        libraryMixer->FillSpeakerDeviceList();
}

void Orvilla3::LibMixerDeviceDropCB()
{
    LibMixerPresetDeviceDropCB();
}

void Orvilla3::LibMixerPresetDeviceDropCB()
{
    if (libraryMixer)
        libraryMixer->LibMixerPresetDeviceDropCB();
}

void Orvilla3::LibMixerSpeakerDeviceDropCB()
{
    if (libraryMixer)
        libraryMixer->LibMixerSpeakerDeviceDropCB();
}
