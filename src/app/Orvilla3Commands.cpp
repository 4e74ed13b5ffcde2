// The main window's operations that other parts call directly: the device
// view editor's command interface, the whole-system commands of the toolbar
// (receive, send, merge, default layout), the store question at closing and
// the small queries of dialogs and handlers.

#include "app/ChainDirection.h"
#include "app/MainDeviceWindows.h"
#include "app/MainFirmware.h"
#include "app/MainInstalled.h"
#include "app/MainScans.h"
#include "app/MainSpeakers.h"
#include "app/Orvilla3.h"
#include "app/ReceiveConfigC.h"
#include "devices/CustomDeviceData.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "guiobjects/CFactory.h"
#include "system/ui/DevicePanesWidget.h"

#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

// ---- closing, layout ----------------------------------------------------------------------------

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
            speakers->ShowDeviceSpeakerChanged(changed);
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
        deviceWindows->ShowInfoDlg(devId);
    } else if (entry == "Edit Objects") {
        // Opened from the event loop, after the menu has closed.
        PostToWindow([this, devId] { deviceWindows->EditObjectsDlg(devId, 0); });
    } else if (entry == "Update Firmware") {
        firmware->UpdateSingleFirmware(devId);
    } else {
        // The changes the removal would lose are offered first, as the tile does.
        if ((entry == "Remove Device" || entry == "Remove from System") && System().HasSpeakerChanges(devId))
            speakers->ShowDeviceSpeakerChanged({devId});
        System().DeviceSystem::RunTileAction(devId, entry);
    }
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
        scans->ScanNetworkCB();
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
