#pragma once
// The object of one self-powered loudspeaker ("T_Selfpowered") on the sheet:
// the twin of the amplifier object, but its name follows the device's name
// object, it draws a loudspeaker symbol when its type has no picture, its
// channel buttons are centred both ways, it is not dragged out of the view,
// and its 3D box carries the picture on its front face. GUI thread only.

#include "deviceview/ui/DeviceObjectCtrl.h"

class BoxCtrl : public DeviceObjectCtrl {
    Q_OBJECT
public:
    BoxCtrl(CDispatchBase* dispatcher, const QImage& picture, QWidget* parent = nullptr);

    std::string GetTypeKeyword() const override { return "T_Selfpowered"; }
    DCtrl* Clone(NewBar_Group& entry) const override;
    // The box of the amplifier, with the picture (when there is one) on the
    // face towards the viewer.
    void Paint3D() override;

protected:
    DeviceObjectGeometry::ButtonLayout Layout() const override;
    void PaintPlaceholder(QPainter& p) override;
    // The device's name becomes the object's, without writing it back. A
    // name cut to 16 bytes that matches the object's keeps the whole one.
    void OnDeviceName(const std::string& text) override;
};
