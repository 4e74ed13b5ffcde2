#include "foundation/ui/ChooserColumns.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace {

// Room the names keep beside the other columns.
constexpr int kNameRoom = 220;

void FitColumns(QFileDialog& chooser)
{
    auto* tree = chooser.findChild<QTreeView*>("treeView");
    if (!tree || !tree->header())
        return;
    QHeaderView& header = *tree->header();
    int others = 0;
    for (int c = 1; c < header.count(); ++c) {
        if (header.isSectionHidden(c))
            continue;
        tree->resizeColumnToContents(c);
        others += header.sectionSize(c);
    }
    // The names take what the other columns leave; the chooser grows when
    // that is too little, within its screen.
    const int need = others + kNameRoom - tree->viewport()->width() + header.sectionSize(0);
    if (need <= 0)
        return;
    int width = chooser.width() + need;
    if (const QScreen* screen = chooser.screen())
        width = std::min(width, screen->availableGeometry().width());
    chooser.resize(width, chooser.height());
}

class ChooserColumnFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* chooser = qobject_cast<QFileDialog*>(watched)) {
                // A folder is listed in the background: the columns follow
                // each listing, the first included.
                if (!chooser->property("veltanoColumnFit").toBool()) {
                    chooser->setProperty("veltanoColumnFit", true);
                    if (auto* model = chooser->findChild<QFileSystemModel*>())
                        QObject::connect(model, &QFileSystemModel::directoryLoaded, chooser,
                                         [chooser] { FitColumns(*chooser); });
                }
                FitColumns(*chooser);
            }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void InstallChooserColumnFit()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new ChooserColumnFit(qApp));
}
