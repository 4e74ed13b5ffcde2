#include "app/EditObjectListC.h"

#include "foundation/Translate.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString T(const char* text)
{
    return QString::fromStdString(Tr(text));
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Background of a "Value" cell whose typed value was refused.
const QColor kRefused(255, 160, 160);
// Marks the refused state on the cell, so it does not hang on the colour alone.
constexpr int kRefusedRole = Qt::UserRole + 1;

} // namespace

EditObjectListC::EditObjectListC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(T("EditObjectlistLayout"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(1120, 564);

    auto* heading = new QLabel(T("Edit Objectlist"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(12);
    heading->setFont(hf);
    device = new QComboBox(this);
    device->setObjectName("device");
    device->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    table = new QTableWidget(this);
    table->setObjectName("table");
    table->setFrameShape(QFrame::StyledPanel);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addSpacing(20);
    top->addWidget(device);
    top->addStretch(1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(table, 1);

    table->installEventFilter(this);
    connect(device, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_ && WhenDeviceChosen)
            WhenDeviceChosen();
    });
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != OLC_VALUE)
            return;
        // The send reads the cursor row: put it where the edit happened.
        table->setCurrentCell(item->row(), OLC_VALUE);
        if (WhenValueEntered)
            WhenValueEntered();
    });
}

void EditObjectListC::SetupColumns()
{
    table->setColumnCount(OLC_COUNT);
    QStringList headings;
    for (const auto& c : kObjectListColumns)
        headings << T(c.heading);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    table->horizontalHeader()->setStretchLastSection(false);
    SpreadColumnWidths();
}

void EditObjectListC::SpreadColumnWidths()
{
    if (table->columnCount() != OLC_COUNT)
        return;
    // Every heading and every name or number stays readable; the values
    // (lists of any length, read whole in their cell's editor) get up to a
    // third of the room; what is left over is shared by the columns'
    // relative widths.
    const QHeaderView& header = *table->horizontalHeader();
    const auto& view = static_cast<const QAbstractItemView&>(*table);
    const int room = table->width() - table->verticalScrollBar()->sizeHint().width() - 4;
    int total = 0, least = 0;
    std::array<int, OLC_COUNT> minimum{};
    for (int i = 0; i < OLC_COUNT; ++i) {
        const auto& c = kObjectListColumns[static_cast<std::size_t>(i)];
        const int cells = view.sizeHintForColumn(i);
        minimum[static_cast<std::size_t>(i)] =
            std::max(header.sectionSizeHint(i), i == OLC_VALUE ? std::min(cells, room / 3) : cells);
        least += minimum[static_cast<std::size_t>(i)];
        total += c.width;
    }
    const int spare = std::max(0, room - least);
    for (int i = 0; i < OLC_COUNT; ++i)
        table->setColumnWidth(i, minimum[static_cast<std::size_t>(i)] +
                                     spare * kObjectListColumns[static_cast<std::size_t>(i)].width / total);
}

bool EditObjectListC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table && event->type() == QEvent::Resize)
        SpreadColumnWidths();
    return QDialog::eventFilter(watched, event);
}

void EditObjectListC::FillDevices(const std::vector<std::pair<int, std::string>>& devices, int devId)
{
    filling_ = true;
    device->clear();
    for (const auto& [id, text] : devices)
        device->addItem(Q(text), id);
    device->setCurrentIndex(device->findData(devId));
    filling_ = false;
}

void EditObjectListC::FillRows(const std::vector<ObjectRow>& rows)
{
    filling_ = true;
    table->setUpdatesEnabled(false);
    table->clearContents();
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ObjectRow& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < OLC_FIRST_MARK; ++c) {
            auto* item = new QTableWidgetItem(Q(row.texts[static_cast<std::size_t>(c)]));
            if (c != OLC_VALUE)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, c, item);
        }
        for (int m = 0; m < OBJECT_MARK_COUNT; ++m) {
            if (!row.marks[static_cast<std::size_t>(m)])
                continue;
            const auto& spec = kObjectListColumns[static_cast<std::size_t>(OLC_FIRST_MARK + m)];
            auto* item = new QTableWidgetItem(QStringLiteral("X"));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setBackground(QColor(spec.r, spec.g, spec.b));
            item->setForeground(Qt::white);
            item->setTextAlignment(Qt::AlignCenter);
            table->setItem(r, OLC_FIRST_MARK + m, item);
        }
    }
    table->setUpdatesEnabled(true);
    SpreadColumnWidths();
    filling_ = false;
}

void EditObjectListC::MarkRefused(int row, bool refused)
{
    QTableWidgetItem* item = table->item(row, OLC_VALUE);
    if (!item)
        return;
    filling_ = true;
    item->setData(kRefusedRole, refused);
    item->setBackground(refused ? QBrush(kRefused) : QBrush());
    item->setToolTip(refused ? T("Not sent: every part must be a number") : QString());
    filling_ = false;
}

bool EditObjectListC::IsMarkedRefused(int row) const
{
    const QTableWidgetItem* item = table->item(row, OLC_VALUE);
    return item && item->data(kRefusedRole).toBool();
}

int EditObjectListC::SelectedDevice() const
{
    const QVariant key = device->currentData();
    return key.isValid() ? key.toInt() : -1;
}

std::string EditObjectListC::CellText(int row, int column) const
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().toStdString() : std::string();
}
