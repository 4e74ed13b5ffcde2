#include "system/ui/MeterBridgeList.h"

#include <QHBoxLayout>

MeterBridgeList::MeterBridgeList(QWidget* parent) : QScrollArea(parent), strip_(new QWidget), layout_(nullptr)
{
    layout_ = new QHBoxLayout(strip_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->addStretch(1);
    setWidget(strip_);
    setWidgetResizable(true);
    setObjectName("MeterBridge");
}

void MeterBridgeList::Add(int key, QWidget* cell, int flag)
{
    if (!cell)
        return;
    // Before the closing stretch, so that the columns stay packed to the left.
    layout_->insertWidget(layout_->count() - 1, cell, 0, flag == 1 ? Qt::Alignment() : Qt::AlignTop);
    keys_.push_back(key);
    cells_.push_back(cell);
}

int MeterBridgeList::Find(int key) const
{
    return static_cast<int>(keys_.indexOf(key));
}

void MeterBridgeList::Remove(int index)
{
    if (index < 0 || index >= keys_.size())
        return;
    QWidget* cell = cells_[index];
    keys_.remove(index);
    cells_.remove(index);
    layout_->removeWidget(cell);
    delete cell;
}
