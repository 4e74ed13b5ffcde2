// The operations of the main window that later work builds. Each answers the
// "none" or failure value of its description until then: void operations do
// nothing, int results are -1, bool results false, texts, lists and images
// empty, pointers null. The issue that builds each group is named in the
// class header at the group.

#include "app/Orvilla3.h"

#include "foundation/FramedStream.h"
#include "foundation/Log.h"

// ---- Main window object
QImage Orvilla3::GetImage(const std::string&)
{
    // The image cache comes with the GUI object base (issue 24).
    return {};
}

void Orvilla3::SyncDeviceView() {}


// ---- Commands, internal signals and queries
void Orvilla3::OnDispatch(uint32_t, ObjectT<int>&, uint32_t) {}
void Orvilla3::OnDispatch(uint32_t, ObjectT<char>&, uint32_t) {}
void Orvilla3::OnDispatch(uint32_t, ObjectT<float>&, uint32_t) {}

void Orvilla3::AskStoreSystem()
{
    if (IsSystemEmpty())
        return;
    if (prompts.AskYesNo("Do you want to store the system?"))
        ImportExportSystem(true);
}

// ---- Foundation services

// ---- User settings file

// ---- Main window initialisation, dock panes, timer, toolbar

// ---- Device-type table and GUI style
int Orvilla3::GUICommands(int, int)
{
    return -1;
}

void Orvilla3::AddDeviceOfType(int, const std::string&) {}

void Orvilla3::AddEditorObject(NewBar_Group&) {}

void Orvilla3::DefaultLayout() {}

int Orvilla3::GetDeviceObjectString(int, std::uint16_t, std::uint16_t, std::string&) const
{
    return -1;
}


void Orvilla3::GetNewGroupScreen(CFactory**, int, int) {}

std::vector<int> Orvilla3::GetViewItemsOfDevice(int) const
{
    return {};
}

void Orvilla3::InvertChainDirection(int) {}

bool Orvilla3::IsDeviceSelected(int) const
{
    return false;
}

bool Orvilla3::IsNameUsedByDevice(const std::string&, int) const
{
    return false;
}

void Orvilla3::MergeDevices(const std::vector<DeviceInfo>&, const std::vector<DeviceInfo>&) {}

void Orvilla3::ReceiveConfigFromNetwork() {}

void Orvilla3::SendConfigToNetwork() {}

void Orvilla3::StartReconnectAll(bool) {}

void Orvilla3::MeterBridge() {}

void Orvilla3::MergerOpen(int) {}

void Orvilla3::MergerCloseIfOpen() {}

// ---- Menus, dialog set-up, settings dialogs
void Orvilla3::MainMenu(QMenuBar&) {}

void Orvilla3::FileMenu(QMenu&) {}

void Orvilla3::SystemMenu(QMenu&) {}

void Orvilla3::SettingsMenu(QMenu&) {}

void Orvilla3::ToolsMenu(QMenu&) {}

void Orvilla3::AdminMenu(QMenu&) {}

void Orvilla3::HelpMenu(QMenu&) {}

void Orvilla3::LanguageMenu(QMenu&) {}

void Orvilla3::DeviceListMenu(QMenu&) {}

void Orvilla3::DeviceMenu(int, QMenu&) {}

void Orvilla3::SetLanguage(int) {}

void Orvilla3::ShowAbout() {}

void Orvilla3::ShowLibraryOverview() {}

void Orvilla3::EditLibrary() {}

void Orvilla3::RunAutoRenamer() {}

void Orvilla3::RunUpdater() {}

void Orvilla3::OpenNetworkView() {}

void Orvilla3::InitWindows() {}

void Orvilla3::EncryptDlg() {}

void Orvilla3::ShowDeviceSpeakerChanged(const std::vector<int>&) {}

void Orvilla3::CloseManuSettingsCB() {}

void Orvilla3::CloseUserSettingsCB() {}

void Orvilla3::CloseSpeakerChangedCB() {}

void Orvilla3::CloseSpeakerHelpCB() {}

void Orvilla3::CloseSpeakerManagerCB() {}

void Orvilla3::FillSpeakerDropList() {}

void Orvilla3::FillSpeakerGrid() {}

void Orvilla3::UserSettingsDlg() {}

void Orvilla3::ManuSettingsDlg() {}

void Orvilla3::SystemSettingsDlg() {}

void Orvilla3::SystemLoadDlg() {}

int Orvilla3::GetMaxRetries() const
{
    return maxRetries;
}

// ---- Speaker manager
void Orvilla3::SpeakerManagerFill(int, int) {}

void Orvilla3::SpeakerManagerDlg() {}

void Orvilla3::OpenSpeakerManager(int) {}

void Orvilla3::ShowSpeakerManagerHelp() {}

void Orvilla3::SetSpeakerDlg() {}

void Orvilla3::StoreSpeakerDlg() {}

void Orvilla3::StoreSpeakerCB(int) {}

void Orvilla3::SpeakerSelectedCB() {}

void Orvilla3::ImportChannelSpeaker() {}

void Orvilla3::MarkSpeakerChanged() {}

void Orvilla3::CheckOutputSpeaker() {}

void Orvilla3::UpdateActualSpeakers() {}

// ---- Product manager and FIR import
void Orvilla3::ProductManager() {}

void Orvilla3::InitProductManager() {}

void Orvilla3::FillProductGrid() {}

void Orvilla3::ProductManagerAddCB() {}

void Orvilla3::ProductManagerDuplicateCB() {}

void Orvilla3::ProductManagerStoreCB() {}

void Orvilla3::ProductManagerExitCB() {}

void Orvilla3::ProductSettingsCB() {}

int Orvilla3::LoadFirFilter(int, bool, int)
{
    return -1;
}

int Orvilla3::BypassFir(int, bool, int)
{
    return -1;
}

// ---- Firmware update of one device and the hierarchy scan
void Orvilla3::UpdateSingleFirmware(int) {}

void Orvilla3::UpdateSingleFirmwareGuiThread(const FwUpdateJob&, const std::string&) {}

int Orvilla3::UpdateFirmwareSingleThread(const std::string&, const FwUpdateJob&)
{
    return -1;
}

void Orvilla3::UpdateFirmwareGuiThread() {}

void Orvilla3::ScanHierarchy() {}

void Orvilla3::StartDaisyChainThread() {}

// ---- Library mixer
void Orvilla3::InitLibraryMixer() {}

void Orvilla3::InitMergeWindow() {}

void Orvilla3::OpenLibraryMixer() {}

void Orvilla3::CloseLibraryMixer() {}

void Orvilla3::CloseLibMixerHelp() {}

void Orvilla3::ResetLibraryMixer() {}

void Orvilla3::FillLibTypeLists() {}

void Orvilla3::FillPresetDeviceList() {}

void Orvilla3::FillSpeakerDeviceList() {}

void Orvilla3::ShowLibraryInMixer() {}

void Orvilla3::NewPresetLibraries() {}

void Orvilla3::NewSpeakerLibraries() {}

void Orvilla3::RenamePresetLibMixer() {}

void Orvilla3::RenameSpeakerLibMixer() {}

void Orvilla3::SetMixerPresetLib(bool) {}

void Orvilla3::SetMixerSpeakerLib(bool) {}

int Orvilla3::GetPresetLibrarySize(int) const
{
    return -1;
}

int Orvilla3::GetSpeakerLibrarySize(int) const
{
    return -1;
}

bool Orvilla3::LibMixerPresetMatches(const std::string&, int) const
{
    return false;
}

bool Orvilla3::LibMixerSpeakerMatches(const std::string&, int) const
{
    return false;
}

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
