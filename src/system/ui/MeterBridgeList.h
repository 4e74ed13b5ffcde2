#pragma once
// The meter bridge: one column per device's monitor view, in the order the
// devices were added, each under its device id. The list owns the cells.
// GUI thread only.

#include <QScrollArea>
#include <QVector>

class QHBoxLayout;

class MeterBridgeList : public QScrollArea {
    Q_OBJECT
public:
    explicit MeterBridgeList(QWidget* parent = nullptr);

    // Appends a column showing the cell (taken over) under the key; with
    // flag 1 the cell fills the column's height.
    void Add(int key, QWidget* cell, int flag);
    // The index of the key's column, -1 when none.
    int Find(int key) const;
    // Removes and deletes the column at the index; nothing for a bad index.
    void Remove(int index);
    int GetCount() const { return static_cast<int>(keys_.size()); }
    int GetKey(int index) const { return keys_.value(index, -1); }
    QWidget* GetCell(int index) const { return cells_.value(index, nullptr); }

private:
    QWidget* strip_;
    QHBoxLayout* layout_;
    QVector<int> keys_;
    QVector<QWidget*> cells_;
};
