#include "foundation/ui/FileChooserColumns.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

void ShowWholeColumns(QFileDialog& dialog)
{
    // The detail list exists only in Qt's own dialog, not in the platform's.
    auto* list = dialog.findChild<QTreeView*>("treeView");
    if (!list)
        return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    for (int c = 1; c < header->count(); ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}
