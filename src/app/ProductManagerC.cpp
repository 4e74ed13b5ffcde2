#include "app/ProductManagerC.h"

#include "foundation/ui/HeadingWidths.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The name editor: at most 16 characters of the filter's set; typed
// characters it refuses are dropped, and an empty name is not taken.
class ProductNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(static_cast<int>(MaxProductNameChars));
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9_-]*"), edit));
        return edit;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        if (!text.isEmpty())
            model->setData(index, text);
    }
};

QString QText(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

ProductManagerC::ProductManagerC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Productmanager - creating new types");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(640, 480);
    move(0, 0);

    auto* band = new QWidget(this);
    band->setObjectName("DeviceTypes");
    band->setFixedHeight(24);
    band->setStyleSheet("#DeviceTypes { background: rgb(89, 89, 89); border: 3px solid black; }");

    grid = new QTableWidget(0, COLUMNS, this);
    grid->setObjectName("DeviceTypeGrid");
    grid->setHorizontalHeaderLabels({"#", "TypeIndex", "ProductName", "DspModule", "UserGui", "UserMonitor", "ManGui",
                                     "ManMonitor", "DebGUI", "DebMon", "Enable", "SuperUser PWD", "Settings"});
    grid->setColumnHidden(COL_TYPEINDEX, true);
    grid->setColumnWidth(COL_NUMBER, 20);
    for (int c = COL_NAME; c <= COL_DEBMON; ++c)
        grid->setColumnWidth(c, 100);
    grid->setColumnWidth(COL_ENABLE, 30);
    FitSectionsToHeadings(*grid->horizontalHeader());
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setItemDelegateForColumn(COL_NAME, new ProductNameDelegate(grid));
    grid->verticalHeader()->hide();
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) { Edited(); });

    add = new QPushButton("Add", this);
    duplicate = new QPushButton("Duplicate", this);
    close = new QPushButton("Save/Close", this);
    exit = new QPushButton("Exit", this);
    for (QPushButton* b : {add, duplicate, close, exit}) {
        b->setFixedSize(104, 28);
        b->setAutoDefault(false);
    }
    connect(add, &QPushButton::clicked, this, &ProductManagerC::addClicked);
    connect(duplicate, &QPushButton::clicked, this, &ProductManagerC::duplicateClicked);
    connect(close, &QPushButton::clicked, this, &ProductManagerC::storeClicked);
    connect(exit, &QPushButton::clicked, this, &ProductManagerC::exitClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(duplicate);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 24, 12);
    layout->addWidget(band);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
}

void ProductManagerC::reject()
{
    emit exitClicked();
}

void ProductManagerC::Edited()
{
    if (!filling_)
        changesPending_ = true;
}

void ProductManagerC::Reset(const ProductChoiceLists& lists)
{
    filling_ = true;
    grid->setRowCount(0);
    lists_ = lists;
    filling_ = false;
}

QComboBox* ProductManagerC::MakeChoice(const std::vector<std::string>& items, const std::string& current, int column)
{
    auto* box = new QComboBox;
    for (const std::string& s : items)
        box->addItem(QText(s));
    if (!current.empty() && box->findText(QText(current)) < 0)
        box->addItem(QText(current)); // a reference the lists do not offer is still written back as read
    box->setCurrentIndex(current.empty() ? -1 : box->findText(QText(current)));
    box->setEnabled(column != COL_DEBGUI && column != COL_DEBMON);
    connect(box, &QComboBox::currentIndexChanged, this, [this] { Edited(); });
    return box;
}

int ProductManagerC::AppendRow(const ProductGridRow& row)
{
    const bool wasFilling = filling_;
    filling_ = true;
    const int r = grid->rowCount();
    grid->insertRow(r);
    auto fixed = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return item;
    };
    grid->setItem(r, COL_NUMBER, fixed(QString()));
    grid->setItem(r, COL_TYPEINDEX, fixed(QString::number(row.typeIndex)));
    grid->setItem(r, COL_NAME, new QTableWidgetItem(QText(row.name)));

    auto* module = new QComboBox;
    for (std::size_t i = 0; i < lists_.modules.size(); ++i)
        module->addItem(QText(lists_.modules[i]), static_cast<int>(i));
    module->setCurrentIndex(row.modulePos < module->count() ? row.modulePos : -1);
    connect(module, &QComboBox::currentIndexChanged, this, [this] { Edited(); });
    grid->setCellWidget(r, COL_MODULE, module);

    const std::vector<std::string>* choices[6] = {
        &lists_.userDevice, &lists_.userMonitor, &lists_.manDevice, &lists_.manMonitor, nullptr, nullptr};
    static const std::vector<std::string> none;
    for (int k = 0; k < 6; ++k)
        grid->setCellWidget(
            r, COL_USERGUI + k,
            MakeChoice(choices[k] ? *choices[k] : none, row.labels[static_cast<std::size_t>(k)], COL_USERGUI + k));

    for (int c : {COL_ENABLE, COL_SUPERUSER}) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState((c == COL_ENABLE ? row.enable : row.superUser) ? Qt::Checked : Qt::Unchecked);
        grid->setItem(r, c, item);
    }
    auto* settings = new QPushButton;
    settings->setAutoDefault(false);
    connect(settings, &QPushButton::clicked, this, [this, settings] {
        for (int i = 0; i < grid->rowCount(); ++i)
            if (grid->cellWidget(i, COL_SETTINGS) == settings) {
                grid->selectRow(i);
                emit settingsClicked(i);
                return;
            }
    });
    grid->setCellWidget(r, COL_SETTINGS, settings);
    // The columns are as wide as their longest screen name.
    FitColumnsToContents(*grid, *grid->horizontalHeader());
    filling_ = wasFilling;
    return r;
}

int ProductManagerC::RowCount() const
{
    return grid->rowCount();
}

QComboBox* ProductManagerC::Choice(int row, int column) const
{
    return qobject_cast<QComboBox*>(grid->cellWidget(row, column));
}

QPushButton* ProductManagerC::SettingsButton(int row) const
{
    return qobject_cast<QPushButton*>(grid->cellWidget(row, COL_SETTINGS));
}

ProductGridRow ProductManagerC::ReadRow(int i) const
{
    ProductGridRow row;
    row.typeIndex = grid->item(i, COL_TYPEINDEX)->text().toInt();
    row.name = grid->item(i, COL_NAME)->text().toStdString();
    const QComboBox* module = Choice(i, COL_MODULE);
    row.modulePos = module && module->currentIndex() >= 0 ? module->currentData().toInt() : -1;
    for (int k = 0; k < 6; ++k) {
        const QComboBox* box = Choice(i, COL_USERGUI + k);
        row.labels[static_cast<std::size_t>(k)] = box ? box->currentText().toStdString() : std::string();
    }
    row.enable = grid->item(i, COL_ENABLE)->checkState() == Qt::Checked;
    row.superUser = grid->item(i, COL_SUPERUSER)->checkState() == Qt::Checked;
    return row;
}

std::vector<ProductGridRow> ProductManagerC::ReadRows() const
{
    std::vector<ProductGridRow> rows;
    for (int i = 0; i < grid->rowCount(); ++i)
        rows.push_back(ReadRow(i));
    return rows;
}

int ProductManagerC::SelectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}
