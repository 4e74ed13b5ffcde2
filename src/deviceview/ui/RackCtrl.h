#pragma once
// A 19-inch equipment rack on castors in the device view: a grey cabinet,
// the black opening of its height units, two perforated mounting rails and
// two castors, drawn in metres at the view scale. Its name is its tooltip and
// its caption above it; the 3D view shows it as a box with six coloured
// faces. Racks come into a view from its XML ("RackCtrl"). GUI thread only.

#include "deviceview/ui/CaptionedCtrl.h"

#include <QString>

class RackCtrl : public CaptionedCtrl {
    Q_OBJECT
public:
    explicit RackCtrl(int units, QWidget* parent = nullptr);

    int unitCount;

    std::string GetTypeKeyword() const override { return "RackCtrl"; }
    void Paint3D() override;
    std::string ToXml() const override;
    // A rack never shows a device, whatever the file says.
    int LoadXml(const pugi::xml_node& element) override;
    int LoadOwnTag(const pugi::xml_node& child) override;

    // The pixel square of a castor's outline width: 3 from 15 pixels high, else 1.
    static int CastorOutlineWidth(const QRect& square);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void DrawRail(QPainter& p, double x, double y, int units) const;
    void DrawCastor(QPainter& p, const QRect& square) const;
};

// The six faces of an object's 3D box in OpenGL immediate mode (racks,
// amplifiers, controllers, loudspeakers): z1 red, z2 green, x1 blue, x2
// yellow, y2 magenta, y1 cyan. A texture (not 0) replaces the red face's
// colour with its picture, upright. Needs the 3D view's context current.
void PaintBox3D(const LogicalRect& r, float depth, unsigned frontTexture = 0);
