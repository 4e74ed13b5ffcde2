#include "library/ui/LibraryInfoDlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Current items are pure green, as in every dialog of the library tools.
const QColor kPresent(0, 255, 0);

QTableWidgetItem* Cell(const std::string& text, bool present)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (present)
        item->setBackground(kPresent);
    return item;
}

} // namespace

LibraryInfoDlg::LibraryInfoDlg(const LibraryInfoC& info, QWidget* parent) : QDialog(parent), info_(info)
{
    setWindowTitle("Library Overview");
    setFixedSize(LAYOUT_WIDTH, LAYOUT_HEIGHT);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 28);
    heading = new QLabel("Library Overview", this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(12);
    heading->setFont(f);
    heading->setAutoFillBackground(true);
    QPalette pal = heading->palette();
    pal.setColor(QPalette::Window, QColor(89, 89, 89));
    pal.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(pal);
    layout->addWidget(heading);
    tab = new QTableWidget(0, COL_COUNT, this);
    tab->setObjectName("tab");
    tab->setHorizontalHeaderLabels(
        {"#", "Device Type", "Type", "Preset Library", "Vers.", "Speaker Library", "Vers.", "FirmwareVersion"});
    tab->verticalHeader()->hide();
    tab->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tab->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Proportional widths 2 10 3 10 3 10 3 10.
    const int widths[COL_COUNT] = {2, 10, 3, 10, 3, 10, 3, 10};
    const int unit = (LAYOUT_WIDTH - 2 * 28 - 20) / 51;
    for (int c = 0; c < COL_COUNT; ++c)
        tab->setColumnWidth(c, widths[c] * unit);
    layout->addWidget(tab, 1);
    Fill();
}

void LibraryInfoDlg::Fill()
{
    const auto& rows = info_.Get().rows;
    tab->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const LibraryOverviewRow& r = rows[static_cast<size_t>(i)];
        tab->setItem(i, COL_NUMBER, Cell(r.number, false));
        tab->setItem(i, COL_DEVICE_TYPE, Cell(r.deviceType, false));
        tab->setItem(i, COL_TYPE, Cell(r.type, false));
        tab->setItem(i, COL_PRESET_LIBRARY, Cell(r.presetLibrary, r.hasPreset));
        tab->setItem(i, COL_PRESET_VERSION, Cell(r.presetVersion, r.hasPreset));
        tab->setItem(i, COL_SPEAKER_LIBRARY, Cell(r.speakerLibrary, r.hasSpeaker));
        tab->setItem(i, COL_SPEAKER_VERSION, Cell(r.speakerVersion, r.hasSpeaker));
        tab->setItem(i, COL_FIRMWARE, Cell(r.firmwareVersion, r.hasFirmware));
    }
}
