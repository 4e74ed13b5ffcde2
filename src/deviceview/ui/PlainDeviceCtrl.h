#pragma once
// The object of a device (or a group) on the sheet when the program has no
// drawn object of its kind: a framed box with the device's name, placed and sized by
// the device type record. It answers for the device like any device object:
// its device id, its name and its view parameters (place and lock word),
// which travel with the device, not in the stored view.
//
// GUI thread only, like every view object.

#include "deviceview/ui/DCtrl.h"

#include <vector>

class PlainDeviceCtrl : public DCtrl {
    Q_OBJECT
public:
    explicit PlainDeviceCtrl(int devId, QWidget* parent = nullptr);

    QString name;
    std::string typeText;
    int deviceType = 0;
    // "DeviceCtrl", or "GroupCtrl" for a group's box (its id is the group's).
    std::string keyword = "DeviceCtrl";

    std::string GetTypeKeyword() const override { return keyword; }
    QString GetCtrlName() const override { return name; }
    void SetName(const QString& text) override;
    QString GetName() const override { return name; }
    // Device objects travel with their devices: no element of their own.
    std::string ToXml() const override { return {}; }
    // The device objects' four words: the packed top-left corner, the flag
    // word (locked; no caption), two zeros.
    std::vector<int> GetGuiParams() override;
    // Takes the place and the lock from four words; other lengths change nothing.
    void SetGUIParameter(const std::vector<int>& params) override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The corner a packed view parameter word names, in metres.
QPointF ViewPositionOf(int packed);
