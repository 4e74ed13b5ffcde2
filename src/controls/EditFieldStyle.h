#pragma once
// The look of the program's edit fields: text colour, the background in its
// four states and an optional edge picture per state. An invalid colour or a
// null picture means "the platform's own". GUI thread only.

#include <QColor>
#include <QImage>

class QLineEdit;
class QPainter;
class QRect;

struct EditFieldStyle {
    enum Edge { EdgeNormal = 0, EdgeHot = 1, EdgeFocus = 2, EdgeDisabled = 3 };

    QColor text;
    QColor paper;
    QColor disabledPaper;
    QColor focusPaper;
    QColor invalidPaper = QColor(255, 192, 192);
    QImage edge[4];

    bool HasEdge() const { return !edge[0].isNull() || !edge[1].isNull() || !edge[2].isNull() || !edge[3].isNull(); }
};

// Sets the field's palette for its current state: disabled, invalid, focused
// or normal, in that order of precedence.
void ApplyEditFieldStyle(QLineEdit& field, const EditFieldStyle& style, bool invalid);
// The edge picture of the field's state (the normal one when that state has
// none) drawn as a border: its outer third on each side is stretched along
// the rectangle, the middle is left to the paper.
void PaintEditFieldEdge(QPainter& p, const QRect& r, const EditFieldStyle& style, int state);
