#include "app/MainWindowHosts.h"
#include "app/MainDrags.h"
#include "app/MainLibrary.h"
#include "app/MainProgress.h"
#include "app/MainRenamer.h"

#include "app/MainDeviceWindows.h"
#include "app/MainFirmware.h"
#include "app/MainSpeakers.h"
#include "app/Orvilla3.h"
#include "app/core/ManufacturerIdentity.h"
#include "devices/CDeviceHandler.h"
#include "system/CGroupHandler2.h"

#include <utility>

namespace {

// The progress reports of the handlers drawn in the main window's own
// progress window (GUI thread only, as every sink).
class MainProgressSink : public ProgressSink {
public:
    explicit MainProgressSink(Orvilla3& main) : main_(main) {}
    void Open() override { main_.Progress().Target().Open(); }
    void Close() override { main_.Progress().Target().Close(); }
    void SetText(const std::string& text) override { main_.Progress().Target().SetText(text); }
    void SetTotal(int total) override { main_.Progress().Target().SetTotal(total); }
    void SetPos(int pos) override { main_.Progress().Target().SetPos(pos); }
    void Step() override { main_.Progress().Target().Step(); }

private:
    Orvilla3& main_;
};

} // namespace

MainHandlerUi::MainHandlerUi(Orvilla3& main)
    : HandlerQtDialogs(&main), main_(main), sink_(std::make_shared<MainProgressSink>(main)), progress_(sink_)
{
}

// Reports still posted to the GUI thread find the sink gone and are dropped.
MainHandlerUi::~MainHandlerUi() = default;

bool MainHandlerUi::IsDebugMode() const
{
    return Orvilla3::IsDebugMode();
}

bool MainHandlerUi::IsManufacturerMode() const
{
    return Orvilla3::IsManufacturerMode();
}

bool MainHandlerUi::IsSuperUserDevice(int devId) const
{
    return Orvilla3::IsSuperUserDevice(devId);
}

bool MainHandlerUi::UserCanEditPresetLibrary() const
{
    return main_.Settings().userCanEditPresetLibrary;
}

bool MainHandlerUi::UserCanEditSpeakerLibrary() const
{
    return main_.Settings().userCanEditSpeakerLibrary;
}

bool MainHandlerUi::IsKnownProduct(const std::string& model) const
{
    return Orvilla3::IsKnownProduct(model);
}

CDeviceHandler* MainHandlerUi::FindDevice(int devId)
{
    return main_.System().FindDevice(devId);
}

std::string MainHandlerUi::GetFileKey() const
{
    return g_GuiFileKey;
}

std::filesystem::path MainHandlerUi::GetProgramFolder() const
{
    return main_.GetProgramFolder();
}

void MainHandlerUi::OpenDeviceTypeDialog(int devId)
{
    main_.SetDeviceTypeCB(devId);
}

const DeviceObjectMap* MainHandlerUi::FindDefaultPresetLibrary(const std::string& devName) const
{
    return main_.Library().GetLibraryInfo().FindPresetLibrary(devName);
}

const DeviceObjectMap* MainHandlerUi::FindDefaultSpeakerLibrary(const std::string& devName) const
{
    return main_.Library().GetLibraryInfo().FindSpeakerLibrary(devName);
}

int MainHandlerUi::CopyBlockEffects(CDeviceHandler& handler, int section, const std::vector<int>& effects, int channel)
{
    return main_.System().CopyBlockEffects(handler, section, effects, channel);
}

int MainHandlerUi::PasteBlockEffects(CDeviceHandler& handler, int section, const std::vector<int>& effects, int channel)
{
    return main_.System().PasteBlockEffects(handler, section, effects, channel);
}

bool MainTileHost::IsManufacturerMode() const
{
    return Orvilla3::IsManufacturerMode();
}

bool MainTileHost::IsDebugMode() const
{
    return Orvilla3::IsDebugMode();
}

bool MainTileHost::IsSuperUserDevice(int devId) const
{
    return Orvilla3::IsSuperUserDevice(devId);
}

bool MainTileHost::GetProductSuperUser(const std::string& model) const
{
    return Orvilla3::GetProductSuperUser(model);
}

bool MainTileHost::IsKnownProduct(const std::string& model) const
{
    return Orvilla3::IsKnownProduct(model);
}

bool MainTileHost::UserCanEditPresetLibrary() const
{
    return main_.Settings().userCanEditPresetLibrary;
}

bool MainTileHost::UserCanEditSpeakerLibrary() const
{
    return main_.Settings().userCanEditSpeakerLibrary;
}

bool MainTileHost::IsDeviceSelected(int devId) const
{
    return main_.IsDeviceSelected(devId);
}

bool MainTileHost::IsDeviceInGroup(int devId) const
{
    std::vector<int> members;
    for (int i = 0; i < main_.System().GetGroupCount(); ++i) {
        members.clear();
        main_.System().GetGroup(i).GetMembers(members);
        for (int m : members)
            if (m == devId)
                return true;
    }
    return false;
}

bool MainTileHost::HasSpeakerChanges(int devId) const
{
    return main_.System().HasSpeakerChanges(devId);
}

bool MainTileHost::CheckDeviceName(const std::string& name, int devId) const
{
    return main_.Renamer().CheckDeviceName(name, devId);
}

bool MainTileHost::FindDevice(int devId, std::string& name, std::string& connection) const
{
    const CDeviceHandler* h = std::as_const(main_.System()).FindDevice(devId);
    if (!h)
        return false;
    name = h->GetInfo().UserName;
    connection = h->GetInfo().Con.GetText();
    return true;
}

void MainTileHost::ShowDeviceSpeakerChanged(const std::vector<int>& devIds)
{
    main_.Speakers().ShowDeviceSpeakerChanged(devIds);
}

void MainTileHost::GUI_RemoveDevice(int devId, bool ask)
{
    main_.System().GUI_RemoveDevice(devId, ask);
}

void MainTileHost::RemoveDeviceFromSystem(int devId, int a, int b, int c)
{
    main_.System().RemoveDeviceFromSystem(devId, a, b != 0, c != 0);
}

void MainTileHost::EditObjectsDlg(int devId)
{
    main_.DeviceWindows().EditObjectsDlg(devId, 0);
}

void MainTileHost::SpeakerManagerFill(int devId, int entry)
{
    main_.SpeakerManagerFill(devId, entry);
}

void MainTileHost::UpdateSingleFirmware(int devId)
{
    main_.Firmware().UpdateSingleFirmware(devId);
}

void MainTileHost::SetDeviceTypeCB(int devId)
{
    main_.SetDeviceTypeCB(devId);
}

void MainTileHost::InvertDirection(int devId)
{
    main_.InvertChainDirection(devId);
}

void MainTileHost::DragDevice(int devId)
{
    main_.Drags().DeviceTreeDrag(false, devId);
}
