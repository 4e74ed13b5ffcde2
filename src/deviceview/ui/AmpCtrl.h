#pragma once
// The object of one amplifier ("T_Amp") or controller ("T_Controller") on the
// sheet: the device's picture with its name above it, channel buttons in
// grouping mode, a coloured box in the 3D view. Dragged with Ctrl or Alt
// held, it offers its device to the editor's drop ("AmpInternal"); without
// them the mouse moves it as every object. GUI thread only.

#include "deviceview/ui/DeviceObjectCtrl.h"

#include <memory>

class QMimeData;

class AmpCtrl : public DeviceObjectCtrl {
    Q_OBJECT
public:
    // The clip format of a dragged amplifier or controller; it carries the
    // device id and this process's id, never an address.
    static constexpr const char* DragFormat = "AmpInternal";

    AmpCtrl(CDispatchBase* dispatcher, const QImage& picture, int isController, QWidget* parent = nullptr);

    int isController;

    std::string GetTypeKeyword() const override { return isController ? "T_Controller" : "T_Amp"; }
    DCtrl* Clone(NewBar_Group& entry) const override;
    // "ShowName": shown when empty, "TRUE" or "true"; hidden for any other text.
    int LoadOwnTag(const pugi::xml_node& child) override;
    void SetGUIParameter(const std::vector<int>& params) override;

    // The clip a drag offers.
    std::unique_ptr<QMimeData> DragData() const;
    // The picture dragged along: 128 x 64, transparent but for "MyAppData".
    static QImage DragImage();
    // The device id of a clip made by DragData in this process; -1 otherwise.
    static int DraggedDevice(const QMimeData& clip);

protected:
    DeviceObjectGeometry::ButtonLayout Layout() const override;
    void PaintPlaceholder(QPainter& p) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QPoint pressAt;
    bool pressed = false;
};
