// Qt's own file chooser, as the programs open it: every text of its detail
// list is whole in its column, whatever widths an earlier run left.
#include "foundation/ui/FileChooserColumns.h"
#include "TestEvents.h"
#include "TestPaths.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSettings>
#include <QStyle>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(FileChooserColumnsTest, TheDetailListShowsEachFilesSizeTypeAndDateWhole)
{
    const std::filesystem::path folder = std::filesystem::path(VELTANO_TEST_TMP) / "chooser";
    std::filesystem::create_directories(folder);
    // A library-sized file and a picture, whose type names are longer than
    // Qt's column.
    for (const char* name : {"Vorn44-SP.dlb", "front.png"})
        std::ofstream(folder / name) << std::string(312330, 'x');
    // Qt's chooser keeps its state in the user's settings; this one starts
    // from none and leaves none behind.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString((folder / "qt").string()));
    QFileDialog dialog(nullptr, "Open", QString::fromStdString(folder.string()));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    auto* list = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(list, nullptr);
    ShowWholeColumns(dialog);
    dialog.show();
    QAbstractItemModel* model = list->model();
    const auto loaded = [&] {
        const QModelIndex root = list->rootIndex();
        if (model->rowCount(root) < 2)
            return false;
        for (int r = 0; r < model->rowCount(root); ++r)
            for (int c = 0; c < model->columnCount(root); ++c)
                if (model->index(r, c, root).data().toString().isEmpty())
                    return false;
        return true;
    };
    ASSERT_TRUE(WaitUntil(loaded)) << "the chooser lists no files";
    // Qt keeps the chooser's column widths from one run to the next in its
    // own settings: columns a user once narrowed come back narrow.
    for (int c = 1; c < list->header()->count(); ++c)
        list->header()->resizeSection(c, 40);
    QCoreApplication::processEvents();
    const QModelIndex root = list->rootIndex();
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int r = 0; r < model->rowCount(root); ++r)
        for (int c = 1; c < model->columnCount(root); ++c) {
            const QModelIndex at = model->index(r, c, root);
            const QString text = at.data().toString();
            EXPECT_LE(QFontMetrics(list->font()).horizontalAdvance(text) + margin, list->header()->sectionSize(c))
                << "\"" << text.toStdString() << "\" is cut in the column \""
                << model->headerData(c, Qt::Horizontal).toString().toStdString() << "\"";
        }
}

} // namespace
