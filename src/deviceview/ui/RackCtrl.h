#pragma once
// A 19-inch equipment rack on castors in the device view: a grey cabinet,
// the black opening of its height units, two perforated mounting rails and
// two castors, drawn in metres at the view scale. Its name is its tooltip and
// its caption above it; the 3D view shows it as a box with six coloured
// faces. Racks come into a view from its XML ("RackCtrl"). GUI thread only.

#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/DCtrl.h"

#include <QPointer>
#include <QString>

class RackCtrl : public DCtrl {
    Q_OBJECT
public:
    explicit RackCtrl(int units, QWidget* parent = nullptr);
    ~RackCtrl() override;

    QString name;
    int unitCount;

    BeschriftungCtrl& Caption() { return *caption; }

    std::string GetTypeKeyword() const override { return "RackCtrl"; }
    QString GetCtrlName() const override { return name; }
    void OnAdded() override;
    void Updated() override;
    void Paint3D() override;
    std::string ToXml() const override;
    // A rack never shows a device, whatever the file says.
    int LoadXml(const pugi::xml_node& element) override;
    int LoadOwnTag(const pugi::xml_node& child) override;

    // Replaces the name, the caption's text and the tooltip.
    void SetName(const QString& text) override;
    QString GetName() const override { return name; }
    bool IsShowName() const override { return showCaption; }
    void SetShowName(bool on) override;

    // The pixel square of a castor's outline width: 3 from 15 pixels high, else 1.
    static int CastorOutlineWidth(const QRect& square);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void DrawRail(QPainter& p, double x, double y, int units) const;
    void DrawCastor(QPainter& p, const QRect& square) const;

    QPointer<BeschriftungCtrl> caption; // owned; a child of the canvas once added
    bool showCaption = true;
};

// The six faces of an object's 3D box in OpenGL immediate mode (racks,
// amplifiers, controllers): z1 red, z2 green, x1 blue, x2 yellow, y2 magenta,
// y1 cyan. Needs the 3D view's context current.
void PaintBox3D(const LogicalRect& r, float depth);
