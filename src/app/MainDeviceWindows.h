#pragma once
// The windows of one device opened from the main window, which owns this
// part: the edit dialog, the information window and the object-list editor.
// GUI thread only.

struct DeviceWindowServices;
class AppPrompts;
class EditObjectListC;
class Orvilla3;

class MainDeviceWindows {
public:
    MainDeviceWindows(Orvilla3& main, AppPrompts& prompts);
    MainDeviceWindows(const MainDeviceWindows&) = delete;
    MainDeviceWindows& operator=(const MainDeviceWindows&) = delete;

    // The edit dialog of the device (nothing for an unknown id); mode is not read.
    void VirtualDeviceDlg(int devId, int mode);
    void ShowInfoDlg(int devId);
    // Fills the object-list editor for the device and, unless it is open
    // already, runs it modally; mode is not read.
    void EditObjectsDlg(int devId, int mode);
    // The object-list editor's set-up (columns, row height, selector), run by InitWindows.
    void InitObjectListEditor();
    // Sends the value of the editor's cursor row to the device; unused is not read.
    void ChangeObjectCB(int devId, int unused);
    void EditObjectsDeviceCB();

private:
    // What the shared device windows ask of the main window.
    DeviceWindowServices DeviceWindowServicesOf();
    // Refills the open editor's selector and table for the device; the value
    // editor then sends to that device.
    void FillObjectListEditor(int devId);

    Orvilla3& main;
    AppPrompts& prompts;
    // A child window of the main window, built by InitObjectListEditor.
    EditObjectListC* editObjectList = nullptr;
};
