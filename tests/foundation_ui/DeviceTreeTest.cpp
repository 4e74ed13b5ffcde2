#include "foundation/ui/DeviceTree.h"
#include "foundation/ui/DrawRectOutline.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QTreeWidgetItem* Node(QTreeWidgetItem* parent, const char* name)
{
    auto* item = new QTreeWidgetItem(parent, QStringList{name});
    item->setData(0, Qt::UserRole, QString(name) + "-key");
    return item;
}

QStringList Level(QTreeWidgetItem* parent)
{
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i)
        names << parent->child(i)->text(0);
    return names;
}

} // namespace

TEST(DeviceTree, WalkFromTheRootFlattensDeepestFirst)
{
    QTreeWidget tree;
    QTreeWidgetItem* root = tree.invisibleRootItem();
    QTreeWidgetItem* a = Node(root, "A");
    QTreeWidgetItem* b = Node(a, "B");
    Node(b, "b1");
    Node(b, "b2");
    Node(a, "a1");
    Node(root, "C");
    QLabel tile;
    SetListObject(b, &tile);

    WalkDeviceTree(&tree);
    EXPECT_EQ(Level(root), (QStringList{"A", "C", "b1", "b2", "B", "a1"}));
    for (int i = 0; i < root->childCount(); ++i)
        EXPECT_EQ(root->child(i)->childCount(), 0);
    // Moved nodes keep their settings and control.
    EXPECT_EQ(b->data(0, Qt::UserRole).toString(), "B-key");
    EXPECT_EQ(GetListObject<QLabel>(b), &tile);
    EXPECT_EQ(GetListObject<QTreeWidget>(b), nullptr); // a control of another class
    EXPECT_EQ(GetListObject<QLabel>(a), nullptr);
    EXPECT_EQ(GetListObject<QLabel>(nullptr), nullptr);
}

TEST(DeviceTree, WalkFromANodeMovesOnlyWhatIsBelowIt)
{
    QTreeWidget tree;
    QTreeWidgetItem* root = tree.invisibleRootItem();
    Node(root, "X");
    QTreeWidgetItem* a = Node(root, "A");
    QTreeWidgetItem* b = Node(a, "B");
    Node(b, "b1");
    Node(a, "a1");
    QTreeWidgetItem* x2 = Node(root, "Y");
    Node(x2, "y1");

    WalkDeviceTree(&tree, a);
    EXPECT_EQ(Level(root), (QStringList{"X", "A", "Y", "b1", "B", "a1"}));
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(Level(x2), QStringList{"y1"}); // other branches untouched
}

TEST(DeviceTree, RectOutlineIsDrawnClosedInTheColour)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawRectOutline(p, 2, 2, 12, 8, 7, 5, 0.0f, Qt::red);
    }
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::red));   // corner
    EXPECT_EQ(img.pixelColor(12, 5), QColor(Qt::red));  // right edge
    EXPECT_EQ(img.pixelColor(7, 5), QColor(Qt::white)); // inside stays empty
}
