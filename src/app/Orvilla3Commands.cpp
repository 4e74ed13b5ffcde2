// The main window's operations that other parts call directly: the device
// view editor's command interface, the whole-system commands of the toolbar
// (receive, send, merge, default layout), the store question at closing and
// the small queries of dialogs and handlers.

#include "app/ChainDirection.h"
#include "app/Orvilla3.h"
#include "app/ReceiveConfigC.h"
#include "devices/CustomDeviceData.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "guiobjects/CFactory.h"
#include "system/ui/DevicePanesWidget.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTreeWidget>

// ---- the editor's command interface -------------------------------------------------------------

void Orvilla3::GUICommands(int command, int devId, void* data, int* result)
{
    if (!result)
        return;
    // Compared unsigned, so negative commands are refused too.
    if (static_cast<unsigned>(command) > 6u) {
        *result = -10;
        return;
    }
    switch (command) {
    case 0:
    case 2: {
        if (command == 2) {
            // A uid that no object list carries names no device: it must not
            // fall back to whatever device 0 would be.
            const std::uint32_t mapped = System().GetDispatcher().FindDeviceByUid(devId);
            if (mapped == 0) {
                *result = -1;
                return;
            }
            devId = static_cast<int>(mapped);
        }
        DeviceInfo scratch;
        *result = System().GetDeviceInfo(devId, data ? *static_cast<DeviceInfo*>(data) : scratch);
        return;
    }
    case 1: {
        auto* out = static_cast<std::vector<CustomDeviceData>*>(data);
        if (out) {
            out->clear();
            for (int i = 0; i < productNames.GetCount(); ++i)
                if (productNames[i].Enable) {
                    out->push_back(productNames[i].ExtendedDatas);
                    // The stored record does not carry its type (nor always
                    // its type name); the editor adds and places devices of a
                    // record by them, so the product gives them.
                    out->back().DeviceTypeId = productNames[i].Type;
                    if (out->back().TypeName.empty())
                        out->back().TypeName = productNames[i].ProductName;
                }
        }
        *result = 0;
        return;
    }
    case 3: {
        CDeviceHandler* h = System().FindDevice(devId);
        if (!h) {
            *result = -1;
            return;
        }
        if (auto* out = static_cast<std::vector<int>*>(data))
            *out = h->CollectItems();
        *result = 0;
        return;
    }
    case 4: {
        auto* word = static_cast<int*>(data);
        if (CDeviceHandler* h = System().FindDevice(devId)) {
            if (word)
                *word = static_cast<int>(h->GetFlags());
            *result = 0;
            return;
        }
        LogAlways("Orvilla3::GUICommands(OV_GETCONSTATE): ERROR devid=" + std::to_string(devId) + " NOT FOUND");
        // The word of a handler that was just made: virtual, in the system, offline.
        if (word)
            *word = static_cast<int>(CDeviceHandler::FLAG_VIRTUAL | CDeviceHandler::FLAG_SYSTEM_MEMBER);
        *result = -1;
        return;
    }
    case 5: {
        CDeviceHandler* h = System().FindDevice(devId);
        if (!h) {
            *result = -1;
            return;
        }
        h->EditConnection();
        *result = 0;
        return;
    }
    default: // 6
        if (auto* menu = static_cast<QMenu*>(data))
            DeviceMenu(devId, *menu);
        *result = 0;
        return;
    }
}

// ---- closing, layout, language ------------------------------------------------------------------

void Orvilla3::AskStoreSystem()
{
    if (!storeQuestionAnswered && !IsSystemEmpty() && prompts.AskYesNo("Do you want to store the system?"))
        systemOps->ImportExportSystem(true);
    // The close below asks no second time.
    storeQuestionAnswered = true;
    // The changed speakers were named when the window closed; once it is
    // gone no window of its own may open (nothing would be left to end it).
    if (isVisible()) {
        const std::vector<int> changed = System().GetSpeakerChangedDevices();
        if (!changed.empty())
            ShowDeviceSpeakerChanged(changed);
    }
    close();
}

void Orvilla3::DefaultLayout()
{
    // A window without a layout of that name keeps its arrangement; the
    // device view editor's panes go back to their own "default" with it.
    const std::string name = tr("default").toStdString();
    if (!dock->RestoreNamedLayout(name))
        LogAt(LOG_DEBUG, "Orvilla3::DefaultLayout: no layout named " + name);
}

void Orvilla3::SetLanguage(int code)
{
    language = code;
    QMenuBar* bar = menuBar();
    bar->clear();
    MainMenu(*bar);
}

// ---- adding from the editor ---------------------------------------------------------------------

void Orvilla3::AddDeviceOfType(int typeId, const std::string& typeName)
{
    DeviceInfo info;
    info.Type = typeId;
    info.DevName = typeName;
    if (System().GUI_AddDevice(info, true) != 0)
        return;
    // A device added offline is part of the system being prepared: placed
    // in the device view, it is stored with the system, counts for the
    // closing question and is merged onto its real device once found.
    if (DeviceViewItems* view = System().GetViewItems(); view && view->FindByDevId(info.DevId) < 0)
        view->AddDeviceAt(info, {});
}

void Orvilla3::RunTileAction(int devId, const std::string& entry)
{
    if (!System().FindDevice(devId))
        return;
    if (entry == "Show Info") {
        ShowInfoDlg(devId);
    } else if (entry == "Edit Objects") {
        // Opened from the event loop, after the menu has closed.
        PostToWindow([this, devId] { EditObjectsDlg(devId, 0); });
    } else if (entry == "Update Firmware") {
        UpdateSingleFirmware(devId);
    } else {
        // The changes the removal would lose are offered first, as the tile does.
        if ((entry == "Remove Device" || entry == "Remove from System") && System().HasSpeakerChanges(devId))
            ShowDeviceSpeakerChanged({devId});
        System().DeviceSystem::RunTileAction(devId, entry);
    }
}

void Orvilla3::AddEditorObject(NewBar_Group& entry)
{
    if (!entry.typeName.empty()) {
        System().AddDeviceByMenu(entry);
        return;
    }
    // An object for a group of the system (dropped from the group list, or
    // one the view lost): the group is there, a second one is not made.
    if (const CGroupHandler2* g = entry.devId > 0 ? System().FindGroupHandler(entry.devId) : nullptr) {
        const DUID& uid = g->GetUid();
        for (int i = 0; i < 4; ++i)
            entry.uid[static_cast<std::size_t>(i)] = uid.Word(i);
        entry.uid[4] = entry.devId;
        entry.name = g->GetInfo().UserName;
        return;
    }
    System().AddGroupByMenu(entry);
}

void Orvilla3::GetNewGroupScreen(CFactory** out, int, int typeId)
{
    if (!out)
        return;
    *out = nullptr;
    const int i = guiTemplates.FindGui(typeId, "GROUPGUI", "NEWGUI", false);
    if (i >= 0)
        *out = guiTemplates.GetScreen(i);
}

// ---- the device tree ----------------------------------------------------------------------------

void Orvilla3::InvertChainDirection(int devId)
{
    if (devicePanes)
        InvertChainNodes(*devicePanes->DeviceTree(), DeviceTreeKeyRole, devId);
}

bool Orvilla3::IsDeviceSelected(int devId) const
{
    if (!devicePanes)
        return false;
    const QTreeWidgetItem* node = FindKeyedNode(*devicePanes->DeviceTree(), DeviceTreeKeyRole, devId);
    return node && node->childCount() > 0;
}

// ---- queries ------------------------------------------------------------------------------------

bool Orvilla3::IsNameUsedByDevice(const std::string& name, int groupUid) const
{
    if (name.empty())
        return false;
    auto& self = const_cast<Orvilla3&>(*this);
    for (int i = 0; i < self.System().GetGroupCount(); ++i) {
        const GroupInfo& g = self.System().GetGroup(i).GetInfo();
        if (g.UserName == name && (groupUid == 0 || groupUid != g.groupid))
            return false;
    }
    return true;
}

int Orvilla3::GetDeviceObjectString(int devId, std::uint16_t id, std::uint16_t sid, std::string& out) const
{
    CDispatchBase& d = const_cast<Orvilla3&>(*this).System().GetDispatcher();
    if (!d.GetObjectList(static_cast<std::uint32_t>(devId)))
        return -1;
    std::vector<char> chars;
    if (!d.GetValues<char>(static_cast<std::uint32_t>(devId), ObjectKey::Make(id, sid), chars))
        return -2;
    std::size_t n = 0;
    while (n < chars.size() && chars[n] != 0)
        ++n;
    out.assign(chars.data(), n);
    return 0;
}

std::vector<int> Orvilla3::GetViewItemsOfDevice(int devId) const
{
    // Handlers ask while they store, also when no main window exists.
    Orvilla3* main = g_MainWindow.load();
    return main ? main->System().GetViewGuiParams(devId) : std::vector<int>{};
}

void Orvilla3::RunToolbarCode(int code)
{
    switch (code) {
    case MainToolbar::TB_IMPORTSYS:
        systemOps->ImportExportSystem(false);
        break;
    case MainToolbar::TB_EXPORTSYS:
        systemOps->ImportExportSystem(true);
        break;
    case MainToolbar::TB_RFN:
        systemOps->ReceiveConfigFromNetwork();
        break;
    case MainToolbar::TB_SCAN:
        ScanNetworkCB();
        break;
    case MainToolbar::TB_STN:
        systemOps->SendConfigToNetwork();
        break;
    case MainToolbar::TB_METER:
        MeterBridge();
        break;
    case MainToolbar::TB_DEFAULT:
        DefaultLayout();
        break;
    case MainToolbar::TB_IMPORTSYS1:
    case MainToolbar::TB_IMPORTSYS2:
    case MainToolbar::TB_IMPORTSYS3:
    case MainToolbar::TB_IMPORTSYS4:
    case MainToolbar::TB_IMPORTSYS5:
    case MainToolbar::TB_IMPORTSYS6:
    case MainToolbar::TB_IMPORTSYS7:
    case MainToolbar::TB_IMPORTSYS8:
        systemOps->OpenSystemSlot(code - MainToolbar::TB_IMPORTSYS1 + 1);
        break;
    case MainToolbar::TB_MUTE:
        System().SetMuteAll(true);
        break;
    case MainToolbar::TB_UNMUTE:
        System().SetMuteAll(false);
        break;
    case MainToolbar::TB_STOREDEVICE:
        System().StoreDeviceParam();
        break;
    // Closing the window ends its event loop; the closing sequence follows.
    case MainToolbar::TB_EXIT:
        close();
        break;
    default:
        break;
    }
}
