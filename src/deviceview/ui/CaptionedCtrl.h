#pragma once
// A device-view object with a name shown as a caption above it: pictures,
// racks and the device objects. The caption is a text label made a follower:
// the owner adds it to the canvas when it is placed itself, keeps it on its
// top edge whenever it moves, and destroys it with itself. GUI thread only.

#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/DCtrl.h"

#include <QPointer>
#include <QString>

class CaptionedCtrl : public DCtrl {
    Q_OBJECT
public:
    // The caption's place when its owner is added: 1.0 x 0.1 m on the
    // owner's top edge.
    static constexpr float CaptionWidth = 1.0f;
    static constexpr float CaptionHeight = 0.1f;

    explicit CaptionedCtrl(int devId, QWidget* parent = nullptr);
    ~CaptionedCtrl() override;

    QString name;

    BeschriftungCtrl& Caption() { return *caption; }

    QString GetCtrlName() const override { return name; }
    void OnAdded() override;
    void Updated() override;
    // The rectangle and, while it shows, the caption above it.
    LogicalRect Extent() const override;

    // The name, the caption's text and the tooltip.
    void SetName(const QString& text) override;
    QString GetName() const override { return name; }
    bool IsShowName() const override { return showCaption; }
    void SetShowName(bool on) override;

protected:
    // A clone's caption: the source's caption settings and visibility.
    void CopyCaptionFrom(const CaptionedCtrl& src);

private:
    QPointer<BeschriftungCtrl> caption; // owned; a child of the canvas once added
    bool showCaption = true;
};
