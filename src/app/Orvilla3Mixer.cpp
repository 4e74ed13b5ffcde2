// The main window's library mixer: the mixer (state and operations) and its
// window, built once with the main window's embedded windows; the main
// window's mixer operations forward to them.

#include "app/Orvilla3.h"

#include "app/core/ManufacturerIdentity.h"
#include "library/LibraryMixer.h"
#include "library/ui/LibraryMixerDlg.h"

namespace {

// A status style of the library prompts (255 red, 65280 green: red in the
// low byte) as the status bar's 0xRRGGBB; -1 plain.
std::uint32_t MixerStatusColour(int style)
{
    if (style < 0)
        return 0xffffffffu;
    const auto s = static_cast<std::uint32_t>(style);
    return (s & 0xffu) << 16 | (s & 0xff00u) | (s >> 16 & 0xffu);
}

} // namespace

void Orvilla3::InitLibraryMixer()
{
    if (libraryMixer)
        return;
    libraryMixerDlg = std::make_unique<LibraryMixerDlg>(
        [this](const std::string& text, int ms, int style) { SetStatus(text, ms, MixerStatusColour(style)); }, this);
    LibraryContext context;
    context.isDebugMode = [] { return Orvilla3::IsDebugMode(); };
    context.isManufacturerMode = [] { return Orvilla3::IsManufacturerMode(); };
    context.fileKey = [] { return g_GuiFileKey; };
    context.programFolder = [this] { return programFolder; };
    // The templates are complete once the start-up job has read them; the
    // mixer reads them only afterwards, on the GUI thread.
    context.templates = [this] { return &DeviceSystem::GetDispatcher().templates; };
    libraryMixer = std::make_unique<LibraryMixer>(std::move(context), *libraryMixerDlg);
    InitLibraryMixerImport();
    libraryMixerDlg->Bind(*libraryMixer);
    InitMixerDevices();
}

void Orvilla3::CloseLibraryMixer()
{
    if (libraryMixerDlg)
        libraryMixerDlg->CloseLibraryMixer();
}

void Orvilla3::CloseLibMixerHelp()
{
    if (libraryMixerDlg)
        libraryMixerDlg->CloseLibMixerHelp();
}

void Orvilla3::ResetLibraryMixer()
{
    if (libraryMixer)
        libraryMixer->ResetLibraryMixer();
}

void Orvilla3::ShowLibraryInMixer(const DeviceObjectMap& library, bool main, bool speaker)
{
    if (libraryMixer)
        libraryMixer->ShowLibraryInMixer(library, main, speaker);
}

void Orvilla3::NewPresetLibraries()
{
    if (libraryMixer)
        libraryMixer->NewPresetLibraries();
}

void Orvilla3::NewSpeakerLibraries()
{
    if (libraryMixer)
        libraryMixer->NewSpeakerLibraries();
}

void Orvilla3::RenamePresetLibMixer()
{
    if (libraryMixer)
        libraryMixer->RenamePresetLibMixer();
}

void Orvilla3::RenameSpeakerLibMixer()
{
    if (libraryMixer)
        libraryMixer->RenameSpeakerLibMixer();
}

void Orvilla3::SetMixerPresetLib(bool main)
{
    if (libraryMixer)
        libraryMixer->SetMixerPresetLib(main);
}

void Orvilla3::SetMixerSpeakerLib(bool main)
{
    if (libraryMixer)
        libraryMixer->SetMixerSpeakerLib(main);
}

int Orvilla3::GetPresetLibrarySize(int typeId) const
{
    return libraryMixer ? libraryMixer->GetPresetLibrarySize(typeId) : -1;
}

int Orvilla3::GetSpeakerLibrarySize(int typeId) const
{
    return libraryMixer ? libraryMixer->GetSpeakerLibrarySize(typeId) : -1;
}

bool Orvilla3::LibMixerPresetMatches(const std::string& typeName, int typeId) const
{
    return libraryMixer && libraryMixer->LibMixerPresetMatches(typeName, typeId);
}

bool Orvilla3::LibMixerSpeakerMatches(const std::string& typeName, int typeId) const
{
    return libraryMixer && libraryMixer->LibMixerSpeakerMatches(typeName, typeId);
}
