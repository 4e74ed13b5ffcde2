#include "library/ui/UpdaterC.h"

#include "controls/CProgressCtrl.h"
#include "devices/CDeviceHandler.h"
#include "foundation/ConnString.h"
#include "foundation/Log.h"
#include "foundation/ui/HeadingWidths.h"
#include "foundation/ui/LeastSize.h"
#include "library/LibraryInfoC.h"
#include "system/DeviceSystem.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

struct ColumnSpec {
    const char* id;
    int width;
    int minWidth; // 0: fixed
    bool hidden;
};

// The identifiers are the grid's column names; widths in pixels.
const ColumnSpec kColumns[UpdaterC::COL_COUNT] = {
    {"#", 25, 0, false},           {"DeviceTyp", 70, 0, false},   {"IP", 80, 0, false},
    {"Typ", 30, 0, false},         {"Name", 70, 50, false},       {"PresetLib", 70, 30, false},
    {"Ver", 30, 0, false},         {"SpeakerLib", 70, 30, false}, {"Ver", 30, 0, false},
    {"Firmware", 120, 100, false}, {"M", 20, 0, false},           {"DevId", 0, 0, true},
    {"Progress", 70, 30, false},   {"UpdatePreset", 0, 0, true},  {"UpdateSpeaker", 0, 0, true},
    {"UpdateLib", 0, 0, true},
};

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kFrameColour(89, 89, 89);

// A state cell paints itself: the whole cell in pure green or red with its
// value in black, whatever colours the grid would give a selected or
// focused row, so the state stays readable on every row.
class StateCellDisplay : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int display = index.data(UpdaterC::DisplayRole).toInt();
        if (display != 1 && display != 2) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        p->save();
        p->fillRect(option.rect, display == 1 ? kGreen : kRed);
        p->setPen(Qt::black);
        p->setFont(option.font);
        const QRect r = option.rect.adjusted(2, 0, 0, 0);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        p->restore();
    }
};

QFrame* Box(QWidget* parent, bool grey)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::Box);
    f->setLineWidth(3);
    if (grey) {
        QPalette pal = f->palette();
        pal.setColor(QPalette::WindowText, kFrameColour);
        f->setPalette(pal);
    }
    return f;
}

QPushButton* UpdaterButton(const char* name, const char* label, QWidget* parent)
{
    auto* b = new QPushButton(QObject::tr(label), parent);
    b->setObjectName(name);
    // At least the layout's size; wider where the label needs it.
    b->setMinimumSize(std::max(88, b->sizeHint().width()), 24);
    b->setFixedHeight(24);
    b->setAutoDefault(false);
    return b;
}

} // namespace

UpdaterC::UpdaterC(UpdaterContext context, QWidget* parent) : QDialog(parent), context_(std::move(context))
{
    setWindowTitle(tr("Updater"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 16, 28, 16);

    QFrame* titleBox = Box(this, true);
    auto* titleLayout = new QHBoxLayout(titleBox);
    auto* title = new QLabel(tr("Update Dialog"), titleBox);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(12);
    title->setFont(bold);
    titleLayout->addWidget(title);
    root->addWidget(titleBox);

    QFrame* gridBox = Box(this, true);
    auto* gridLayout = new QVBoxLayout(gridBox);
    gridLayout->addWidget(new QLabel(tr("Devices"), gridBox));
    tab = new QTableWidget(gridBox);
    tab->setObjectName("tab");
    gridLayout->addWidget(tab, 1);
    root->addWidget(gridBox, 1);

    // The button groups along the bottom: the runs, the outdated marks, all,
    // selected, and an empty area at the right.
    auto* bottom = new QHBoxLayout;
    QFrame* updateBox = Box(this, true);
    auto* updateLayout = new QGridLayout(updateBox);
    updateLayout->addWidget(new QLabel(tr("Update"), updateBox), 0, 0, 1, 3);
    uplib = UpdaterButton("uplib", "Library", updateBox);
    upspeaker = UpdaterButton("upspeaker", "Speaker", updateBox);
    upfirm = UpdaterButton("upfirm", "Firmware", updateBox);
    updateLayout->addWidget(uplib, 1, 0);
    updateLayout->addWidget(upspeaker, 1, 1);
    updateLayout->addWidget(upfirm, 1, 2);
    QFrame* oldBox = Box(this, false);
    auto* oldLayout = new QGridLayout(oldBox);
    marcpreset = UpdaterButton("marcpreset", "Mark OldLib", oldBox);
    marcspk = UpdaterButton("marcspk", "Mark OldSpk", oldBox);
    marcfw = UpdaterButton("marcfw", "Mark OldFW", oldBox);
    oldLayout->setRowMinimumHeight(0, 24);
    oldLayout->addWidget(marcpreset, 1, 0);
    oldLayout->addWidget(marcspk, 1, 1);
    oldLayout->addWidget(marcfw, 1, 2);
    QFrame* allBox = Box(this, true);
    auto* allLayout = new QVBoxLayout(allBox);
    allLayout->addWidget(new QLabel(tr("All"), allBox));
    all = UpdaterButton("all", "Mark", allBox);
    none = UpdaterButton("none", "Unmark", allBox);
    allLayout->addWidget(all);
    allLayout->addWidget(none);
    QFrame* selBox = Box(this, true);
    auto* selLayout = new QVBoxLayout(selBox);
    selLayout->addWidget(new QLabel(tr("Selected"), selBox));
    marcsel = UpdaterButton("marcsel", "Mark selected", selBox);
    unmarcsel = UpdaterButton("unmarcsel", "Unmark selected", selBox);
    selLayout->addWidget(marcsel);
    selLayout->addWidget(unmarcsel);
    QFrame* spare = Box(this, true);
    spare->setMinimumWidth(40);
    bottom->addWidget(updateBox);
    bottom->addWidget(oldBox);
    bottom->addStretch(1);
    bottom->addWidget(allBox);
    bottom->addWidget(selBox);
    bottom->addWidget(spare);
    root->addLayout(bottom);

    InitGrid();

    connect(all, &QPushButton::clicked, this, [this] { MarkAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { MarkAll(false); });
    connect(marcsel, &QPushButton::clicked, this, [this] { MarkSelected(true); });
    connect(unmarcsel, &QPushButton::clicked, this, [this] { MarkSelected(false); });
    connect(marcpreset, &QPushButton::clicked, this, [this] { MarkOutdated(ITEM_PRESET); });
    connect(marcspk, &QPushButton::clicked, this, [this] { MarkOutdated(ITEM_SPEAKER); });
    connect(marcfw, &QPushButton::clicked, this, [this] { MarkOutdated(ITEM_FIRMWARE); });
    connect(uplib, &QPushButton::clicked, this, [this] { UpdateLibraryCB(false); });
    connect(upspeaker, &QPushButton::clicked, this, [this] { UpdateLibraryCB(true); });
    connect(upfirm, &QPushButton::clicked, this, [this] { UpdateFirmware(); });
    // A name typed into its cell and committed (Enter) renames the device.
    connect(tab, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == COL_NAME)
            RenameRow(item->row());
    });
    tab->installEventFilter(this);
    KeepLeastSize(*this, QSize(LAYOUT_WIDTH, LAYOUT_HEIGHT));
}

UpdaterC::~UpdaterC() = default;

void UpdaterC::InitGrid()
{
    tab->setColumnCount(COL_COUNT);
    QStringList headers;
    for (const ColumnSpec& c : kColumns)
        headers << QString::fromLatin1(c.id);
    tab->setHorizontalHeaderLabels(headers);
    tab->verticalHeader()->setVisible(false);
    tab->setSelectionBehavior(QAbstractItemView::SelectRows);
    tab->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tab->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
    tab->setItemDelegate(new StateCellDisplay(tab));
    tab->horizontalHeader()->setMinimumSectionSize(0);
    for (int c = 0; c < COL_COUNT; ++c) {
        tab->setColumnHidden(c, kColumns[c].hidden);
        tab->horizontalHeader()->setSectionResizeMode(
            c, kColumns[c].minWidth == 0 ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    // A resizable column keeps its least width.
    connect(tab->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int now) {
        if (col >= 0 && col < COL_COUNT && kColumns[col].minWidth > 0 && now < kColumns[col].minWidth)
            tab->setColumnWidth(col, kColumns[col].minWidth);
    });
    ApplyColumnWidths();
}

void UpdaterC::ApplyColumnWidths()
{
    for (int c = 0; c < COL_COUNT; ++c)
        if (!kColumns[c].hidden)
            tab->setColumnWidth(c, kColumns[c].width);
    // The widths are the least; a heading or a cell (an address, a name)
    // that needs more at the user's font widens its column.
    FitColumnsToContents(*tab, *tab->horizontalHeader());
}

bool UpdaterC::OnGuiThread() const
{
    return QThread::currentThread() == thread();
}

void UpdaterC::Status(const std::string& text)
{
    if (context_.status)
        context_.status(text);
}

int UpdaterC::Execute()
{
    if (IsRunActive()) {
        LogAt(LOG_NOTE, "UpdaterC::Execute: an update is running, not reopened");
        Status("The updater is busy: an update is running");
        return -1;
    }
    FillDevices();
    if (!OnGuiThread())
        return 0;
    setSizeGripEnabled(true);
    return exec();
}

void UpdaterC::SetItem(int row, int col, const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    tab->setItem(row, col, item);
}

bool UpdaterC::FillDevices()
{
    if (IsRunActive()) {
        LogAt(LOG_NOTE, "UpdaterC::FillDevices: an update is running, not rebuilt");
        return false;
    }
    if (!OnGuiThread()) {
        QMetaObject::invokeMethod(this, [this] { FillDevices(); }, Qt::QueuedConnection);
        return true;
    }
    filling_ = true;
    // Removing the rows deletes their bars; no run holds one now.
    tab->setRowCount(0);
    if (context_.system) {
        DeviceSystem& sys = *context_.system;
        const std::vector<int> ids = sys.GetDeviceIds();
        for (size_t i = 0; i < ids.size(); ++i) {
            const CDeviceHandler* h = sys.FindDevice(ids[i]);
            if (!h || !h->IsRealDevice())
                continue;
            const DeviceInfo info = h->GetInfo();
            const int row = tab->rowCount();
            tab->insertRow(row);
            SetItem(row, COL_NR, QString::number(i));
            SetItem(row, COL_DEVICETYP, QString::fromStdString(info.DevName));
            SetItem(row, COL_IP, QString::fromStdString(info.Con.FormatIP()));
            SetItem(row, COL_TYP, QString::number(info.Type));
            SetItem(row, COL_NAME, QString::fromStdString(info.UserName), true);
            SetItem(row, COL_PRESETLIB, QString::fromStdString(info.LibName));
            SetItem(row, COL_PRESETVER, QString::number(info.LibNumber));
            SetItem(row, COL_SPEAKERLIB, QString::fromStdString(info.TypeName));
            SetItem(row, COL_SPEAKERVER, QString::number(info.TypeNumber));
            SetItem(row, COL_FIRMWARE,
                    QString::fromStdString(info.Name + " V" + std::to_string(info.HwVersion) + "." +
                                           std::to_string(info.SwVersion)));
            auto* mark = new QTableWidgetItem;
            mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            mark->setCheckState(Qt::Unchecked);
            tab->setItem(row, COL_MARK, mark);
            SetItem(row, COL_DEVID, QString::number(info.DevId));
            tab->item(row, COL_DEVID)->setData(StateRole, info.DevId);

            int states[3] = {0, 0, 0};
            if (context_.libraries)
                context_.libraries->CheckVersion(info, states[0], states[1], states[2]);
            const int stateCols[3] = {COL_UPDATEPRESET, COL_UPDATESPEAKER, COL_UPDATELIB};
            const std::vector<int> shownCols[3] = {
                {COL_PRESETLIB, COL_PRESETVER}, {COL_SPEAKERLIB, COL_SPEAKERVER}, {COL_FIRMWARE}};
            for (int k = 0; k < 3; ++k) {
                const int s = states[k] == 1 || states[k] == 2 ? states[k] : 0;
                SetItem(row, stateCols[k], s == 1 ? "ACTUAL" : s == 2 ? "UPDATE" : "");
                tab->item(row, stateCols[k])->setData(StateRole, s);
                for (int c : shownCols[k])
                    tab->item(row, c)->setData(DisplayRole, s);
            }

            auto* bar = new CProgressCtrl;
            bar->Set(0, 1);
            bar->SetText(QString());
            tab->setCellWidget(row, COL_PROGRESS, bar);
        }
    }
    ApplyColumnWidths();
    tab->viewport()->update();
    filling_ = false;
    return true;
}

int UpdaterC::FindRow(int devId) const
{
    for (int r = 0; r < tab->rowCount(); ++r) {
        const QTableWidgetItem* item = tab->item(r, COL_DEVID);
        if (item && item->data(StateRole).toInt() == devId)
            return r;
    }
    return -1;
}

CProgressCtrl* UpdaterC::ProgressOf(int devId) const
{
    const int row = FindRow(devId);
    return row < 0 ? nullptr : qobject_cast<CProgressCtrl*>(tab->cellWidget(row, COL_PROGRESS));
}

void UpdaterC::SetProgress(int devId, int step, int total)
{
    if (!OnGuiThread()) {
        QMetaObject::invokeMethod(this, [this, devId, step, total] { SetProgress(devId, step, total); },
                                  Qt::QueuedConnection);
        return;
    }
    CProgressCtrl* bar = ProgressOf(devId);
    if (!bar || step < 0)
        return;
    const int t = total != 0 ? total : bar->GetTotal();
    if (step == 0)
        bar->Set(t, t);
    else if (step == 1)
        bar->Set(bar->GetActual() + 1, t);
    else
        bar->Set(0, step);
}

void UpdaterC::SetState(int devId, const QString& text, const QColor& colour)
{
    if (!OnGuiThread()) {
        QMetaObject::invokeMethod(this, [this, devId, text, colour] { SetState(devId, text, colour); },
                                  Qt::QueuedConnection);
        return;
    }
    CProgressCtrl* bar = ProgressOf(devId);
    if (!bar)
        return;
    bar->SetText(text, colour);
    bar->Set(bar->GetActual() + 1, bar->GetTotal());
}

bool UpdaterC::IsMarked(int row) const
{
    const QTableWidgetItem* item = tab->item(row, COL_MARK);
    return item && item->checkState() == Qt::Checked;
}

void UpdaterC::MarkAll(bool mark)
{
    for (int r = 0; r < tab->rowCount(); ++r)
        if (QTableWidgetItem* item = tab->item(r, COL_MARK))
            item->setCheckState(mark ? Qt::Checked : Qt::Unchecked);
}

void UpdaterC::MarkSelected(bool mark)
{
    for (const QModelIndex& index : tab->selectionModel()->selectedRows())
        if (QTableWidgetItem* item = tab->item(index.row(), COL_MARK))
            item->setCheckState(mark ? Qt::Checked : Qt::Unchecked);
}

void UpdaterC::MarkOutdated(int what)
{
    const int col = what == ITEM_PRESET ? COL_UPDATEPRESET : what == ITEM_SPEAKER ? COL_UPDATESPEAKER : COL_UPDATELIB;
    for (int r = 0; r < tab->rowCount(); ++r) {
        const QTableWidgetItem* state = tab->item(r, col);
        QTableWidgetItem* mark = tab->item(r, COL_MARK);
        if (mark)
            mark->setCheckState(state && state->data(StateRole).toInt() == 2 ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<int> UpdaterC::MarkedDeviceIds() const
{
    std::vector<int> ids;
    for (int r = 0; r < tab->rowCount(); ++r)
        if (IsMarked(r))
            ids.push_back(tab->item(r, COL_DEVID)->data(StateRole).toInt());
    return ids;
}

bool UpdaterC::BeginRun()
{
    bool idle = false;
    return runActive_.compare_exchange_strong(idle, true);
}

void UpdaterC::EndRun()
{
    runActive_ = false;
}

void UpdaterC::OnGridEvent(int code)
{
    if (code != 2)
        return;
    const int row = tab->currentRow();
    if (row >= 0)
        RenameRow(row);
}

void UpdaterC::RenameRow(int row)
{
    QTableWidgetItem* nameItem = tab->item(row, COL_NAME);
    const QTableWidgetItem* idItem = tab->item(row, COL_DEVID);
    if (!nameItem || !idItem || !context_.system)
        return;
    const int devId = idItem->data(StateRole).toInt();
    const std::string name = nameItem->text().toStdString();
    const CDeviceHandler* h = context_.system->FindDevice(devId);
    const std::string current = h ? h->GetInfo().UserName : std::string();
    if (name == current)
        return;
    const bool free = context_.nameIsFree ? context_.nameIsFree(name)
                                          : !name.empty() && !context_.system->IsNameUsedByDevice(name, 0);
    if (!free) {
        if (context_.information)
            context_.information("Please Check Filename");
        else
            QMessageBox::information(this, windowTitle(), tr("Please Check Filename"));
        // The device keeps its name: the cell shows it again, open for the
        // user's next try.
        filling_ = true;
        nameItem->setText(QString::fromStdString(current));
        filling_ = false;
        QTimer::singleShot(0, this, [this, devId] {
            const int r = FindRow(devId);
            if (r >= 0 && tab->item(r, COL_NAME)) {
                tab->setCurrentCell(r, COL_NAME);
                tab->editItem(tab->item(r, COL_NAME));
            }
        });
        return;
    }
    if (!context_.system->SetDeviceName(devId, name))
        LogAt(LOG_WARNING, "UpdaterC::OnGridEvent: ERROR device gone " + std::to_string(devId));
}

bool UpdaterC::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is edited its editor has the keys; the grid sees Enter only outside editing.
    if (watched == tab && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnGridEvent(2);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
