#pragma once
// Routines of the daisy-chain view's tree, whose nodes carry device tiles.
//
// A node's control is kept in the item's data (ControlRole), not as a view's
// item widget: item widgets die when their row is moved, while the tiles are
// owned by their devices and must survive the flattening below. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QTreeWidget>

namespace DeviceTree {
constexpr int ControlRole = Qt::UserRole + 100;
}

// Attaches a control to a node (nullptr detaches it).
void SetListObject(QTreeWidgetItem* node, QObject* control);
QObject* GetListControl(const QTreeWidgetItem* node);

// The control of the node when it is a T, else nullptr (also for no node).
template <class T> T* GetListObject(const QTreeWidgetItem* node)
{
    return node ? qobject_cast<T*>(GetListControl(node)) : nullptr;
}

// Flattens the part of the tree below node onto the root level. Children with
// children of their own are flattened first (the walk of node then restarts at
// its first child); childless children are moved to the end of the root level
// with all their settings, unless node is the root. On the root every node ends
// at the root level: the root's children keep their places, deeper nodes follow
// them deepest first in walking order (A holding B with b1, b2 and then a1
// gives A, b1, b2, B, a1). node nullptr means the root.
void WalkDeviceTree(QTreeWidget* tree, QTreeWidgetItem* node = nullptr);
