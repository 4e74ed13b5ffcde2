#pragma once
// The text box of the device view: a rectangle on the sheet with a text, a
// background, an outline and a text alignment. The same class is the caption
// (name tag) of racks, pictures, devices and groups: their owner makes it a
// caption, a follower that the owner places. Its element in the view's XML
// is "TextCtrl". GUI thread only.

#include "deviceview/ui/DCtrl.h"

#include <QColor>
#include <QFont>
#include <QString>

class BeschriftungCtrl : public DCtrl {
    Q_OBJECT
public:
    // Alignments: 1 left / top, 2 centre, 3 right / bottom.
    static constexpr int ALIGN_START = 1;
    static constexpr int ALIGN_CENTER = 2;
    static constexpr int ALIGN_END = 3;
    // Text sizes a label takes: MinTextSize .. MaxTextSize - 1.
    static constexpr int MinTextSize = 6;
    static constexpr int MaxTextSize = 100;

    explicit BeschriftungCtrl(QWidget* parent = nullptr);

    QString text;
    QColor textColor{0, 0, 0};
    QColor backColor;
    QColor frameColor{0, 0, 0};
    int textSize = 15;
    int frameSize = 1;
    int alignH = ALIGN_END;
    int alignV = ALIGN_END;
    // No background is painted.
    bool transparent = false;

    std::string GetTypeKeyword() const override { return "TextCtrl"; }
    DCtrl* Clone(NewBar_Group& entry) const override;
    std::string ToXml() const override;
    // A free label never shows a device, whatever the file says.
    int LoadXml(const pugi::xml_node& element) override;
    int LoadOwnTag(const pugi::xml_node& child) override;

    void SetName(const QString& name) override;
    QString GetName() const override { return text; }
    int GetTextSize() const override { return textSize; }
    void SetTextSize(int size) override;
    int GetFrameSize() const override { return frameSize; }
    void SetFrameSize(int size) override;
    QColor GetTextColor() const override { return textColor; }
    void SetTextColor(const QColor& c) override;
    QColor GetBackColor() const override { return backColor; }
    void SetBackColor(const QColor& c) override;
    QColor GetFrameColor() const override { return frameColor; }
    void SetFrameColor(const QColor& c) override;

    int GetAlignH() const { return alignH; }
    void SetAlignH(int a);
    int GetAlignV() const { return alignV; }
    void SetAlignV(int a);
    bool IsTransparent() const { return transparent; }
    void SetTransparent(bool on);

    // Copies the object part, the text, the colours, sizes and alignments
    // (owners copy their captions with it).
    BeschriftungCtrl& operator=(const BeschriftungCtrl& src);
    // Turns the label into a caption: not movable or selectable, text size 8,
    // transparent, no outline, left- and bottom-aligned. The owner then makes
    // it a follower.
    void MakeCaption();

    // The font the text is drawn in: sans-serif, trunc(textSize x view scale
    // / 100) pixels high (at least one pixel).
    QFont LabelFont() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};
