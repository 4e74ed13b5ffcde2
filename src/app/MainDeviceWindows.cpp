// The edit dialog and the information window are filled and accepted by the
// same routines as the device tile's.

#include "app/MainDeviceWindows.h"
#include "app/EditObjectListC.h"
#include "app/MainRenamer.h"
#include "app/Orvilla3.h"
#include "app/core/AppPrompts.h"
#include "devices/CDeviceHandler.h"
#include "devices/ui/DeviceCtrlHandlerAdapter.h"
#include "devices/ui/DeviceInfoC.h"
#include "devices/ui/DeviceWindows.h"
#include "devices/ui/VirtualDeviceC.h"
#include "foundation/Log.h"

#include <QTableWidget>

#include <cstdio>

MainDeviceWindows::MainDeviceWindows(Orvilla3& main_, AppPrompts& prompts_) : main(main_), prompts(prompts_) {}

DeviceWindowServices MainDeviceWindows::DeviceWindowServicesOf()
{
    DeviceWindowServices s;
    s.nameFree = [this](const std::string& name, int devId) { return main.Renamer().CheckDeviceName(name, devId); };
    s.findDevice = [this](int devId, std::string& name, std::string& connection) {
        const CDeviceHandler* h = main.System().FindDevice(devId);
        if (!h)
            return false;
        name = h->GetInfo().UserName;
        connection = h->GetInfo().Con.GetText();
        return true;
    };
    s.message = [this](const std::string& text) { prompts.Information(text); };
    return s;
}

void MainDeviceWindows::VirtualDeviceDlg(int devId, int)
{
    CDeviceHandler* handler = main.System().FindDevice(devId);
    if (!handler)
        return;
    VirtualDeviceC dlg(&main);
    const DeviceWindowServices services = DeviceWindowServicesOf();
    {
        DeviceCtrlHandlerAdapter view(*handler);
        FillDeviceEditDialog(dlg, view, services);
    }
    if (main.ExecDialog(dlg) != QDialog::Accepted)
        return;
    // The device may have gone while the window was open.
    handler = main.System().FindDevice(devId);
    if (!handler)
        return;
    DeviceCtrlHandlerAdapter view(*handler);
    // The handler's set-name operation refreshes its tile and page title.
    AcceptDeviceEditDialog(dlg, view, services);
}

void MainDeviceWindows::ShowInfoDlg(int devId)
{
    const CDeviceHandler* handler = main.System().FindDevice(devId);
    if (!handler)
        return;
    DeviceInfoC dlg(&main);
    DeviceCtrlHandlerAdapter view(const_cast<CDeviceHandler&>(*handler));
    FillDeviceInfoDialog(dlg, view, DeviceWindowServicesOf().findDevice);
    main.ExecDialog(dlg);
}

void MainDeviceWindows::InitObjectListEditor()
{
    if (editObjectList)
        return;
    editObjectList = new EditObjectListC(&main);
    editObjectList->setObjectName("EditObjectlist");
    editObjectList->SetupColumns();
    editObjectList->WhenDeviceChosen = [this] { EditObjectsDeviceCB(); };
}

void MainDeviceWindows::FillObjectListEditor(int devId)
{
    InitObjectListEditor();
    std::vector<std::pair<int, std::string>> entries;
    for (int id : main.System().GetDeviceIds()) {
        const CDeviceHandler* h = main.System().FindDevice(id);
        if (!h)
            continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, ": devid=%d; Con=", id);
        entries.emplace_back(id, h->GetInfo().UserName + buf + h->GetInfo().Con.GetText());
    }
    editObjectList->FillDevices(entries, devId);
    editObjectList->WhenValueEntered = [this, devId] { ChangeObjectCB(devId, 0); };
    // The rows are built from a copy taken under the dispatcher's lock: the
    // transport threads write the live list meanwhile.
    const std::unique_ptr<ObjectList> list =
        main.System().GetDispatcher().CopyObjectList(static_cast<std::uint32_t>(devId));
    editObjectList->FillRows(MakeObjectRows(list.get(), main.Settings().mergeSpecialParameters));
}

void MainDeviceWindows::EditObjectsDlg(int devId, int)
{
    FillObjectListEditor(devId);
    // Already open: the refill is all; a second modal loop inside the first
    // would outlive the device it was opened for.
    if (!editObjectList->isVisible())
        main.ExecDialog(*editObjectList);
}

void MainDeviceWindows::EditObjectsDeviceCB()
{
    if (!editObjectList)
        return;
    const int devId = editObjectList->SelectedDevice();
    if (devId >= 0)
        FillObjectListEditor(devId);
}

void MainDeviceWindows::ChangeObjectCB(int devId, int)
{
    if (!editObjectList)
        return;
    const int row = editObjectList->table->currentRow();
    LogAt(LOG_DEBUG, "Orvilla3::ChangeObjectCB: devid=" + std::to_string(devId) + " row=" + std::to_string(row));
    if (row < 0)
        return;
    ObjectEdit edit;
    const ObjectEditStatus status =
        ParseObjectEdit(editObjectList->CellText(row, OLC_OBJECT), editObjectList->CellText(row, OLC_TYPE),
                        editObjectList->CellText(row, OLC_VALUE), edit);
    if (status == OBJECT_EDIT_NONE)
        return;
    editObjectList->MarkRefused(row, status == OBJECT_EDIT_REFUSED);
    if (status == OBJECT_EDIT_REFUSED) {
        LogAt(LOG_WARNING, "Orvilla3::ChangeObjectCB: row " + std::to_string(row) +
                               " not sent: " + editObjectList->CellText(row, OLC_VALUE).substr(0, 64));
        return;
    }
    const int ret = SendObjectEdit(main.System().GetDispatcher(), static_cast<std::uint32_t>(devId), edit);
    LogAt(LOG_DEBUG, "Orvilla3::ChangeObjectCB: " + editObjectList->CellText(row, OLC_OBJECT) +
                         " ret=" + std::to_string(ret) + "\n");
}
