// The windows of one device opened from the main window: the edit dialog, the
// information window and the object-list editor. The edit dialog and the
// information window are filled and accepted by the same routines as the
// device tile's.

#include "app/EditObjectListC.h"
#include "app/Orvilla3.h"
#include "devices/CDeviceHandler.h"
#include "devices/ui/DeviceCtrlHandlerAdapter.h"
#include "devices/ui/DeviceInfoC.h"
#include "devices/ui/DeviceWindows.h"
#include "devices/ui/VirtualDeviceC.h"
#include "foundation/Log.h"

#include <QTableWidget>

#include <cstdio>

DeviceWindowServices Orvilla3::DeviceWindowServicesOf()
{
    DeviceWindowServices s;
    s.nameFree = [this](const std::string& name, int devId) { return CheckDeviceName(name, devId); };
    s.findDevice = [this](int devId, std::string& name, std::string& connection) {
        const CDeviceHandler* h = System().FindDevice(devId);
        if (!h)
            return false;
        name = h->GetInfo().UserName;
        connection = h->GetInfo().Con.GetText();
        return true;
    };
    s.message = [this](const std::string& text) { prompts.Information(text); };
    return s;
}

void Orvilla3::VirtualDeviceDlg(int devId, int)
{
    CDeviceHandler* handler = System().FindDevice(devId);
    if (!handler)
        return;
    VirtualDeviceC dlg(this);
    const DeviceWindowServices services = DeviceWindowServicesOf();
    {
        DeviceCtrlHandlerAdapter view(*handler);
        FillDeviceEditDialog(dlg, view, services);
    }
    if (ExecDialog(dlg) != QDialog::Accepted)
        return;
    // The device may have gone while the window was open.
    handler = System().FindDevice(devId);
    if (!handler)
        return;
    DeviceCtrlHandlerAdapter view(*handler);
    // The handler's set-name operation refreshes its tile and page title.
    AcceptDeviceEditDialog(dlg, view, services);
}

void Orvilla3::OpenVirtualDeviceDialog(int devId)
{
    VirtualDeviceDlg(devId, 0);
}

void Orvilla3::ShowInfoDlg(int devId)
{
    const CDeviceHandler* handler = System().FindDevice(devId);
    if (!handler)
        return;
    DeviceInfoC dlg(this);
    DeviceCtrlHandlerAdapter view(const_cast<CDeviceHandler&>(*handler));
    FillDeviceInfoDialog(dlg, view, DeviceWindowServicesOf().findDevice);
    ExecDialog(dlg);
}

void Orvilla3::InitObjectListEditor()
{
    if (editObjectList)
        return;
    editObjectList = new EditObjectListC(this);
    editObjectList->setObjectName("EditObjectlist");
    editObjectList->SetupColumns();
    editObjectList->WhenDeviceChosen = [this] { EditObjectsDeviceCB(); };
}

void Orvilla3::FillObjectListEditor(int devId)
{
    InitObjectListEditor();
    std::vector<std::pair<int, std::string>> entries;
    for (int id : System().GetDeviceIds()) {
        const CDeviceHandler* h = System().FindDevice(id);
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
    const std::unique_ptr<ObjectList> list = System().GetDispatcher().CopyObjectList(static_cast<std::uint32_t>(devId));
    editObjectList->FillRows(MakeObjectRows(list.get(), settings.mergeSpecialParameters));
}

void Orvilla3::EditObjectsDlg(int devId, int)
{
    FillObjectListEditor(devId);
    // Already open: the refill is all; a second modal loop inside the first
    // would outlive the device it was opened for.
    if (!editObjectList->isVisible())
        ExecDialog(*editObjectList);
}

void Orvilla3::EditObjectsDeviceCB()
{
    if (!editObjectList)
        return;
    const int devId = editObjectList->SelectedDevice();
    if (devId >= 0)
        FillObjectListEditor(devId);
}

void Orvilla3::ChangeObjectCB(int devId, int)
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
    const int ret = SendObjectEdit(System().GetDispatcher(), static_cast<std::uint32_t>(devId), edit);
    LogAt(LOG_DEBUG, "Orvilla3::ChangeObjectCB: " + editObjectList->CellText(row, OLC_OBJECT) +
                         " ret=" + std::to_string(ret) + "\n");
}
