#pragma once
// The device tree's chains: a head node whose child nodes are the devices
// that follow it. Turning a chain round moves what the nodes show (key,
// texts, icons, tile) between the nodes; the devices are not told. GUI
// thread only.

#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

// The role under which the device panes keep a node's device id.
inline constexpr int DeviceTreeKeyRole = Qt::UserRole;

// The node whose key is devId, at any depth, or null.
QTreeWidgetItem* FindKeyedNode(const QTreeWidget& tree, int keyRole, int devId);

// H with followers F1..Fn becomes Fn with followers Fn-1..F1, H. Nothing for
// a node without children or an unknown key; false then.
bool InvertChainNodes(QTreeWidget& tree, int keyRole, int devId);
