#pragma once
// "Graph Settings": one row per graph of a diagram, in index order. The
// dialog only shows and collects values; the diagram applies them after OK.

#include <QColor>
#include <QDialog>

#include <string>

class CDiagram;
class QPushButton;
class QTableWidget;

class DiagramDlgC : public QDialog {
    Q_OBJECT

public:
    enum Column { NAME, SHOW, LINECOLOR, LINEWIDTH, POINTCOLOR, POINTWIDTH, REMOVE, COUNT, MOV, KEY, COLUMNS };

    struct Row {
        int id = -1;
        std::string name;
        bool visible = true;
        QColor linecolor;
        int linewidth = 0;
        QColor color;
        int handlesize = 0;
        bool remove = false;
    };

    explicit DiagramDlgC(QWidget* parent = nullptr);
    void Fill(const CDiagram& d);
    Row GetRow(int row) const;

    QTableWidget* Set;
    QPushButton* print;
    QPushButton* ok;
    QPushButton* cancel;
};
