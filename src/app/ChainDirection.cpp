#include "app/ChainDirection.h"

#include "foundation/ui/DeviceTree.h"

#include <QLayout>
#include <QTreeWidget>

#include <functional>

namespace {

QTreeWidgetItem* FindIn(QTreeWidgetItem* node, int keyRole, int devId)
{
    if (node->data(0, keyRole).toInt() == devId && node->data(0, keyRole).isValid())
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QTreeWidgetItem* found = FindIn(node->child(i), keyRole, devId))
            return found;
    return nullptr;
}

// The item widgets are the view's: they stay with their rows; only the tiles
// inside them change place.
QWidget* TakeTile(QTreeWidget& tree, QTreeWidgetItem* node, int column)
{
    QWidget* holder = tree.itemWidget(node, column);
    if (!holder || !holder->layout())
        return nullptr;
    QLayout* row = holder->layout();
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget()) {
            row->removeWidget(w);
            return w;
        }
    return nullptr;
}

void PutTile(QTreeWidget& tree, QTreeWidgetItem* node, int column, QWidget* tile)
{
    QWidget* holder = tree.itemWidget(node, column);
    if (!tile || !holder || !holder->layout())
        return;
    tile->setParent(holder);
    if (auto* box = qobject_cast<QBoxLayout*>(holder->layout()))
        box->insertWidget(0, tile, 0, Qt::AlignLeft | Qt::AlignVCenter);
    else
        holder->layout()->addWidget(tile);
    tile->show();
}

void SwapContents(QTreeWidget& tree, QTreeWidgetItem* a, QTreeWidgetItem* b, int keyRole)
{
    if (a == b)
        return;
    static const int roles[] = {Qt::DisplayRole,    Qt::DecorationRole, Qt::ToolTipRole,  Qt::BackgroundRole,
                                Qt::ForegroundRole, Qt::CheckStateRole, Qt::SizeHintRole, DeviceTree::ControlRole};
    for (int c = 0; c < tree.columnCount(); ++c) {
        auto swapRole = [&](int role) {
            const QVariant va = a->data(c, role), vb = b->data(c, role);
            a->setData(c, role, vb);
            b->setData(c, role, va);
        };
        for (int role : roles)
            swapRole(role);
        if (keyRole != Qt::DisplayRole)
            swapRole(keyRole);
        QWidget* ta = TakeTile(tree, a, c);
        QWidget* tb = TakeTile(tree, b, c);
        PutTile(tree, a, c, tb);
        PutTile(tree, b, c, ta);
    }
}

} // namespace

QTreeWidgetItem* FindKeyedNode(const QTreeWidget& tree, int keyRole, int devId)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = FindIn(tree.topLevelItem(i), keyRole, devId))
            return found;
    return nullptr;
}

bool InvertChainNodes(QTreeWidget& tree, int keyRole, int devId)
{
    QTreeWidgetItem* head = FindKeyedNode(tree, keyRole, devId);
    if (!head || head->childCount() == 0)
        return false;
    const int count = head->childCount();
    SwapContents(tree, head, head->child(count - 1), keyRole);
    for (int i = 0; i < (count - 1) / 2; ++i)
        SwapContents(tree, head->child(i), head->child(count - 2 - i), keyRole);
    return true;
}
