#include "foundation/ui/DeviceTree.h"

void SetListObject(QTreeWidgetItem* node, QObject* control)
{
    if (node)
        node->setData(0, DeviceTree::ControlRole, QVariant::fromValue(QPointer<QObject>(control)));
}

QObject* GetListControl(const QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    return node->data(0, DeviceTree::ControlRole).value<QPointer<QObject>>().data();
}

void WalkDeviceTree(QTreeWidget* tree, QTreeWidgetItem* node)
{
    QTreeWidgetItem* root = tree->invisibleRootItem();
    if (!node)
        node = root;
    for (int i = 0; i < node->childCount();) {
        QTreeWidgetItem* child = node->child(i);
        if (child->childCount() > 0) {
            WalkDeviceTree(tree, child);
            i = 0; // the child list of node may have changed: start again
            continue;
        }
        if (node == root) {
            ++i;
            continue;
        }
        // Taking the item keeps its texts, icon, data, flags and control.
        root->addChild(node->takeChild(i));
    }
}
