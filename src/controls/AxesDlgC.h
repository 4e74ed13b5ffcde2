#pragma once
// "Edit Axes Properties": the y axis, the x axis and the appearance of one
// diagram (its colours are the shared style of all diagrams). The dialog only
// shows and checks values; the diagram applies them after OK.

#include <QDialog>

class CDiagram;
class DiagramColorButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class AxesDlgC : public QDialog {
    Q_OBJECT

public:
    explicit AxesDlgC(QWidget* parent = nullptr);
    void Fill(const CDiagram& d);
    // The value of a range field as a 32-bit float.
    static float Value(const QLineEdit* field);

    QLineEdit* YMin;
    QLineEdit* YMax;
    QSpinBox* YMarkRes;
    QButtonGroup* YAxeScale; // 0 lin, 1 log
    QLineEdit* XMin;
    QLineEdit* XMax;
    QSpinBox* XMarkRes;
    QButtonGroup* XAxeScale;
    QSpinBox* BackSize;
    QSpinBox* LineSize;
    QSpinBox* TextSize;
    DiagramColorButton* back;
    DiagramColorButton* line;
    DiagramColorButton* text;
    QCheckBox* sizedef;
    QPushButton* ok;
    QPushButton* cancel;

public slots:
    void accept() override;
};
