#include "library/ui/MergerC.h"

#include "devices/CDeviceHandler.h"
#include "foundation/ConnString.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "foundation/ui/HeadingWidths.h"
#include "foundation/ui/LeastSize.h"
#include "system/DeviceSystem.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <climits>
#include <cstdio>

namespace {

const char* const kTitles[] = {"Index", "Type", "Name", "Serial", "Address", "devid", "internal mode", "Add/Remove"};
// The columns' shares of the grid's width.
const int kWeights[] = {1, 1, 4, 2, 4, 4, 4, 4};
const QColor kLinked(0, 128, 0);
const QColor kUnlinked(128, 128, 128);

// The serial cell takes any int but the one that stands for "none" in
// stored records' int fields (the lowest).
class SerialDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QSpinBox(parent);
        box->setFrame(false);
        box->setRange(-INT_MAX, INT_MAX);
        return box;
    }
};

int IntAt(const QTableWidget& g, int row, int col)
{
    const QTableWidgetItem* it = g.item(row, col);
    return it ? it->data(Qt::EditRole).toInt() : -1;
}

std::string TextAt(const QTableWidget& g, int row, int col)
{
    const QTableWidgetItem* it = g.item(row, col);
    return it ? it->data(Qt::EditRole).toString().toStdString() : std::string();
}

void SetInt(QTableWidget& g, int row, int col, int value)
{
    if (QTableWidgetItem* it = g.item(row, col))
        it->setData(Qt::EditRole, value);
}

void SetText(QTableWidget& g, int row, int col, const std::string& value)
{
    if (QTableWidgetItem* it = g.item(row, col))
        it->setData(Qt::EditRole, QString::fromStdString(value));
}

void Paint(QTableWidget& g, int row, const QColor& c)
{
    for (int col = 0; col < g.columnCount(); ++col)
        if (QTableWidgetItem* it = g.item(row, col))
            it->setForeground(c);
}

QString AddressText(const DeviceInfo& d)
{
    if (d.Con.kind != ConnString::ETHERNET)
        return QString::fromStdString(d.Con.GetText());
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (d.Con.ip >> 24) & 0xFFu, (d.Con.ip >> 16) & 0xFFu,
                  (d.Con.ip >> 8) & 0xFFu, d.Con.ip & 0xFFu);
    return QString::fromLatin1(text);
}

// The connection text of a dotted address, or empty (and the log line) when
// it does not parse.
std::string ParsedConnection(const std::string& address)
{
    std::vector<int> parts;
    ConnString con;
    if (!ParseIP(address, parts) || con.SetEthernet(parts) != 0) {
        LogAt(LOG_WARNING, "ConnString::Ethernet: Cant Parse IP");
        return {};
    }
    return con.GetText();
}

QTableWidget* MergerGrid(QWidget* parent, const char* name, int columns, bool indicator)
{
    auto* g = new QTableWidget(0, columns, parent);
    g->setObjectName(name);
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << kTitles[c];
    g->setHorizontalHeaderLabels(titles);
    g->setColumnHidden(MergerC::COL_DEVID, true);
    g->setColumnHidden(MergerC::COL_PARTNER, true);
    g->verticalHeader()->setVisible(indicator);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

QCheckBox* Option(QWidget* parent, const char* name, const char* text, bool checked)
{
    auto* o = new QCheckBox(text, parent);
    o->setObjectName(name);
    o->setChecked(checked);
    return o;
}

QPushButton* MergerButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

MergerC::MergerC(DeviceSystem& main, QWidget* parent) : QWidget(parent, Qt::Window), main_(main)
{
    setObjectName("Merger");
    setWindowTitle("Merger Dialog");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    physicaltab = MergerGrid(this, "physicaltab", 8, false);
    virtualtab = MergerGrid(this, "virtualtab", 7, true);
    virtualtab->setItemDelegateForColumn(COL_SERIAL, new SerialDelegate(virtualtab));
    automerge = MergerButton(this, "automerge", "Auto-Select + mege");
    cancel = MergerButton(this, "cancel", "Close");
    merge = MergerButton(this, "merge", "Merge selected devices");
    hidemerged = Option(this, "hidemerged", "Hide merged devices", false);
    serial = Option(this, "serial", "Show Serial", true);
    typname = Option(this, "typname", "Show Typename", true);
    username = Option(this, "username", "Show Username", true);
    adress = Option(this, "adress", "Show Address", true);
    autolink = MergerButton(this, "autolink", "Auto =>");
    autolink->setToolTip("links automatically virtual and real device");
    physicalLabel = new QLabel("Physical devices", this);
    virtualLabel = new QLabel("Virtual devices", this);
    help = new QLabel("Select the virtual device on the left side. On the right side you can manually merge the "
                      "virtual device to a real device. Alternatively \"Auto-Select + mege\" merges each virtual "
                      "device with a real device of its type.\n\n",
                      this);
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    QFont bold("Serif");
    bold.setStyleHint(QFont::Serif);
    bold.setPixelSize(13);
    bold.setBold(true);
    help->setFont(bold);

    connect(virtualtab, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            OnVirtualCursor();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { CloseIfOpen(); });
    connect(merge, &QPushButton::clicked, this, [this] { Merge(0); });
    connect(automerge, &QPushButton::clicked, this, [this] { Merge(1); });
    connect(username, &QCheckBox::toggled, this, [this] { ShowColumn(0); });
    connect(typname, &QCheckBox::toggled, this, [this] { ShowColumn(1); });
    connect(serial, &QCheckBox::toggled, this, [this] { ShowColumn(2); });
    connect(adress, &QCheckBox::toggled, this, [this] { ShowColumn(3); });
    connect(hidemerged, &QCheckBox::toggled, this, [this] { ShowColumn(4); });
    connect(autolink, &QPushButton::clicked, this, [this] { AutoLink(); });

    // The instructions over the two lists, the link button between them, the
    // options and the buttons below: each row as wide as its texts need.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 16);
    grid->addWidget(help, 0, 0, 1, 3);
    grid->addWidget(virtualLabel, 1, 0, Qt::AlignHCenter);
    grid->addWidget(physicalLabel, 1, 2, Qt::AlignHCenter);
    grid->addWidget(virtualtab, 2, 0);
    grid->addWidget(autolink, 2, 1, Qt::AlignVCenter);
    grid->addWidget(physicaltab, 2, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 416);
    grid->setColumnStretch(2, 432);
    auto* options = new QHBoxLayout;
    for (QWidget* o : {static_cast<QWidget*>(username), static_cast<QWidget*>(typname),
                       static_cast<QWidget*>(adress), static_cast<QWidget*>(serial)})
        options->addWidget(o);
    options->addStretch(1);
    options->addWidget(hidemerged);
    grid->addLayout(options, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {merge, automerge, cancel}) {
        b->setMinimumSize(136, 40);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 0, 1, 3);
    autolink->setMinimumSize(52, 60);
    KeepLeastSize(*this, QSize(LAYOUT_WIDTH, LAYOUT_HEIGHT));
    Layout();
}

MergerC::~MergerC()
{
    // The grids go after this object's members: no cursor change may reach it.
    disconnect(virtualtab, nullptr, this, nullptr);
    if (mouseIgnored_ && qApp)
        qApp->removeEventFilter(this);
}

// ---- layout ---------------------------------------------------------------

void MergerC::Layout()
{
    SizeColumns(*physicaltab);
    SizeColumns(*virtualtab);
}

void MergerC::SizeColumns(QTableWidget& grid)
{
    int total = 0;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            total += kWeights[c];
    const int width = grid.viewport()->width();
    if (total <= 0 || width <= 0)
        return;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            grid.setColumnWidth(c, width * kWeights[c] / total);
    // A share smaller than its heading or its cells is widened to them.
    FitColumnsToContents(grid, *grid.horizontalHeader());
}

void MergerC::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Layout();
}

// ---- opening and closing ----------------------------------------------------

void MergerC::SetOpen(bool on)
{
    const bool changed = mergerOpen_ != on;
    mergerOpen_ = on;
    if (changed && WhenOpenChanged)
        WhenOpenChanged(on);
}

void MergerC::Open(int devId)
{
    IgnoreMouse(false);
    SelectDevid = devId;
    VirtualDevices.clear();
    RealDevices.clear();
    main_.GetVirtualDeviceInfos(VirtualDevices, false);
    main_.GetVirtualDeviceInfos(RealDevices, true);
    FillGrids(true);
    SetOpen(true);
    // Closed with its "Close" button.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    show();
    raise();
    activateWindow();
}

void MergerC::CloseIfOpen()
{
    if (!mergerOpen_)
        return;
    hide();
    SetOpen(false);
}

void MergerC::closeEvent(QCloseEvent* e)
{
    CloseIfOpen();
    e->accept();
}

void MergerC::IgnoreMouse(bool on)
{
    if (on == mouseIgnored_)
        return;
    mouseIgnored_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool MergerC::eventFilter(QObject* target, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (auto* w = qobject_cast<QWidget*>(target); w && w->window() == this)
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(target, e);
}

// ---- the grids --------------------------------------------------------------

void MergerC::AddRow(QTableWidget& grid, int index, const DeviceInfo& d, bool editable)
{
    const int row = grid.rowCount();
    grid.insertRow(row);
    auto cell = [&](int col, const QVariant& value, bool edit) {
        auto* it = new QTableWidgetItem;
        it->setData(Qt::EditRole, value);
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (edit)
            f |= Qt::ItemIsEditable;
        it->setFlags(f);
        it->setForeground(kUnlinked);
        grid.setItem(row, col, it);
    };
    cell(COL_INDEX, index, false);
    cell(COL_TYPE, QString::fromStdString(d.DevName), false);
    cell(COL_NAME, QString::fromStdString(d.UserName), false);
    cell(COL_SERIAL, d.Serial, editable);
    cell(COL_ADDRESS, AddressText(d), editable);
    cell(COL_DEVID, d.DevId, false);
    cell(COL_PARTNER, -1, false);
}

void MergerC::FillGrids(bool rebuild)
{
    if (rebuild) {
        int remembered = -1;
        {
            // Rows are removed and added without moving TypeFilter: only the
            // row put under the cursor below changes it.
            const QSignalBlocker block(virtualtab);
            virtualtab->setRowCount(0);
            for (size_t i = 0; i < VirtualDevices.size(); ++i) {
                AddRow(*virtualtab, static_cast<int>(i), VirtualDevices[i], true);
                if (SelectDevid != -1 && VirtualDevices[i].DevId == SelectDevid)
                    remembered = static_cast<int>(i);
            }
            virtualtab->setCurrentCell(-1, -1);
        }
        physicaltab->setRowCount(0);
        for (size_t j = 0; j < RealDevices.size(); ++j) {
            const int row = static_cast<int>(j);
            AddRow(*physicaltab, row, RealDevices[j], false);
            auto* b = new QPushButton("Add");
            b->setObjectName(QString("add%1").arg(row));
            connect(b, &QPushButton::clicked, this, [this, row] { LinkSelected(row); });
            physicaltab->setCellWidget(row, COL_BUTTON, b);
            physicaltab->setRowHidden(row, RealDevices[j].DevName != TypeFilter);
        }
        if (remembered >= 0)
            virtualtab->setCurrentCell(remembered, COL_NAME);
        // The columns grow to the names and addresses the rows brought.
        Layout();
        return;
    }
    const bool hide = hidemerged->isChecked();
    for (int r = 0; r < virtualtab->rowCount(); ++r) {
        const bool linked = IntAt(*virtualtab, r, COL_PARTNER) != -1;
        virtualtab->setRowHidden(r, hide && linked);
        Paint(*virtualtab, r, linked ? kLinked : kUnlinked);
    }
    for (int r = 0; r < physicaltab->rowCount(); ++r) {
        const int index = IntAt(*physicaltab, r, COL_INDEX);
        const bool linked = IntAt(*physicaltab, r, COL_PARTNER) != -1;
        const bool ofType = index >= 0 && index < static_cast<int>(RealDevices.size()) &&
                            RealDevices[static_cast<size_t>(index)].DevName == TypeFilter;
        if (!ofType) {
            physicaltab->setRowHidden(r, true);
        } else {
            physicaltab->setRowHidden(r, hide && linked);
            if (auto* b = qobject_cast<QPushButton*>(physicaltab->cellWidget(r, COL_BUTTON)))
                b->setText(linked ? "Remove" : "Add");
        }
        Paint(*physicaltab, r, linked ? kLinked : kUnlinked);
    }
    // The rows now shown may need wider columns.
    Layout();
}

void MergerC::OnVirtualCursor()
{
    const int row = virtualtab->currentRow();
    TypeFilter = row >= 0 ? TextAt(*virtualtab, row, COL_TYPE) : std::string();
    FillGrids(false);
}

int MergerC::RowOfIndex(const QTableWidget& grid, int index) const
{
    for (int r = 0; r < grid.rowCount(); ++r)
        if (IntAt(grid, r, COL_INDEX) == index)
            return r;
    return -1;
}

void MergerC::LinkSelected(int physicalRow)
{
    const int v = virtualtab->currentRow();
    if (v < 0 || physicalRow < 0 || physicalRow >= physicaltab->rowCount()) {
        FillGrids(false);
        return;
    }
    const int vp = IntAt(*virtualtab, v, COL_PARTNER);
    const int pp = IntAt(*physicaltab, physicalRow, COL_PARTNER);
    if (pp != -1) {
        // "Remove": both ends of the link, whichever virtual row has the cursor.
        SetInt(*physicaltab, physicalRow, COL_PARTNER, -1);
        const int partner = RowOfIndex(*virtualtab, pp);
        if (partner >= 0)
            SetInt(*virtualtab, partner, COL_PARTNER, -1);
        FillGrids(false);
        return;
    }
    SetInt(*physicaltab, physicalRow, COL_PARTNER, IntAt(*virtualtab, v, COL_INDEX));
    SetText(*virtualtab, v, COL_NAME, TextAt(*physicaltab, physicalRow, COL_NAME));
    SetInt(*virtualtab, v, COL_SERIAL, IntAt(*physicaltab, physicalRow, COL_SERIAL));
    SetText(*virtualtab, v, COL_ADDRESS, TextAt(*physicaltab, physicalRow, COL_ADDRESS));
    SetInt(*virtualtab, v, COL_PARTNER, IntAt(*physicaltab, physicalRow, COL_INDEX));
    if (vp != -1) {
        // The link moved: the former partner is free again.
        const int former = RowOfIndex(*physicaltab, vp);
        if (former >= 0 && former != physicalRow)
            SetInt(*physicaltab, former, COL_PARTNER, -1);
    }
    FillGrids(false);
}

void MergerC::Link(int v, int p, bool copySerial)
{
    SetInt(*virtualtab, v, COL_PARTNER, IntAt(*physicaltab, p, COL_INDEX));
    SetInt(*physicaltab, p, COL_PARTNER, IntAt(*virtualtab, v, COL_INDEX));
    if (copySerial)
        SetInt(*virtualtab, v, COL_SERIAL, IntAt(*physicaltab, p, COL_SERIAL));
}

void MergerC::AutoLink()
{
    for (int v = 0; v < virtualtab->rowCount(); ++v) {
        if (IntAt(*virtualtab, v, COL_PARTNER) != -1)
            continue;
        const std::string type = TextAt(*virtualtab, v, COL_TYPE);
        // The first free real row of the same type that matches, in grid order.
        auto first = [&](const std::function<bool(int)>& matches) {
            for (int p = 0; p < physicaltab->rowCount(); ++p)
                if (TextAt(*physicaltab, p, COL_TYPE) == type && IntAt(*physicaltab, p, COL_PARTNER) == -1 &&
                    matches(p))
                    return p;
            return -1;
        };
        const int serialNo = IntAt(*virtualtab, v, COL_SERIAL);
        if (serialNo != -1) {
            const int p = first([&](int p) { return IntAt(*physicaltab, p, COL_SERIAL) == serialNo; });
            if (p >= 0) {
                Link(v, p, false);
                continue;
            }
        }
        const std::string address = ParsedConnection(TextAt(*virtualtab, v, COL_ADDRESS));
        if (!address.empty()) {
            const int p =
                first([&](int p) { return ParsedConnection(TextAt(*physicaltab, p, COL_ADDRESS)) == address; });
            if (p >= 0) {
                Link(v, p, true);
                continue;
            }
        }
        const std::string name = TextAt(*virtualtab, v, COL_NAME);
        if (!name.empty()) {
            const int p = first([&](int p) { return TextAt(*physicaltab, p, COL_NAME) == name; });
            if (p >= 0)
                Link(v, p, true);
        }
    }
}

void MergerC::Merge(int automatic)
{
    if (automatic == 1)
        AutoLink();
    for (int r = 0; r < virtualtab->rowCount(); ++r) {
        const int index = IntAt(*virtualtab, r, COL_INDEX);
        if (index < 0 || index >= static_cast<int>(VirtualDevices.size()))
            continue;
        const int serialNo = IntAt(*virtualtab, r, COL_SERIAL);
        VirtualDevices[static_cast<size_t>(index)].Serial = serialNo;
        // The virtual device itself carries the serial number from now on.
        if (CDeviceHandler* h = main_.FindDevice(IntAt(*virtualtab, r, COL_DEVID)); h && !h->IsRealDevice())
            h->SetSerial(serialNo);
    }
    IgnoreMouse(true);
    if (WhenMerge)
        WhenMerge(RealDevices, VirtualDevices);
}

void MergerC::ShowColumn(int which)
{
    static const int columns[] = {COL_TYPE, COL_NAME, COL_SERIAL, COL_ADDRESS};
    static QCheckBox* MergerC::*const options[] = {&MergerC::username, &MergerC::typname, &MergerC::serial,
                                                   &MergerC::adress};
    if (which < 0 || which > 3) {
        FillGrids(false);
        return;
    }
    const bool shown = (this->*options[which])->isChecked();
    virtualtab->setColumnHidden(columns[which], !shown);
    physicaltab->setColumnHidden(columns[which], !shown);
    SizeColumns(*virtualtab);
    SizeColumns(*physicaltab);
}
