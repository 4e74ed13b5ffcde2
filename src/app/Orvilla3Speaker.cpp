// The speaker manager of one device and the "Speaker Changed" window.
//
// The manager keeps only the id of the device it shows: removals can run
// inside its modal loop (a posted removal, the end of a disconnect), so every
// action looks the handler up again, and a device that leaves the system
// closes the window. Its per-row controls are built at each opening and
// deleted at each closing, so no opening sees those of an earlier one.

#include "app/Orvilla3.h"

#include "devices/CDeviceHandler.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ui/HeadingWidths.h"
#include "library/ui/SpeakerManagerC.h"
#include "system/ui/DeviceSpeakerChangedC.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <condition_variable>
#include <mutex>

namespace {

// OutputGrid columns.
enum SpeakerColumn {
    COL_CHANNEL = 0,
    COL_NAME = 1,
    COL_ACTUAL = 2,
    COL_SET = 3,
    COL_LOAD = 4,
    COL_SETNAME = 5,
    COL_STORE = 6,
    COL_COUNTER = 7,
    COL_EXPORT = 8,
    COL_IMPORT = 9,
    COL_COUNT = 10
};

// The name an empty speaker slot shows.
const char* const kEmptySlot = "---------";

const QColor kLoaded(0, 128, 0);
const QColor kStored(128, 0, 0);
const QColor kChanged(0, 0, 128);

std::string EntryText(int slot, const std::string& name)
{
    return std::to_string(slot) + ": " + name;
}

// The name as the device keeps it: at most SPEAKER_NAME_MAX bytes, never
// cutting a UTF-8 sequence in two, so the grid shows what the device holds.
std::string FitSpeakerName(const std::string& name)
{
    if (name.size() <= static_cast<size_t>(Orvilla3::SPEAKER_NAME_MAX))
        return name;
    size_t n = static_cast<size_t>(Orvilla3::SPEAKER_NAME_MAX);
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    return name.substr(0, n);
}

QComboBox* Combo(QTableWidget* grid, int row, int column)
{
    return qobject_cast<QComboBox*>(grid->cellWidget(row, column));
}

QTableWidgetItem* Item(QTableWidget* grid, int row, int column)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

// Removes and deletes the controls of the listed columns in every row, then
// empties the grid, its columns included.
void ClearGrid(QTableWidget* grid, std::initializer_list<int> columns)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c : columns) {
            QPointer<QWidget> w = grid->cellWidget(r, c);
            if (!w)
                continue;
            grid->removeCellWidget(r, c);
            // Later, not now: the control's own handler may still be running
            // (a removal inside a message box it opened).
            if (w)
                w->deleteLater();
        }
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(0);
}

} // namespace

void Orvilla3::RunSpeakerWindow(QDialog& dialog)
{
    dialog.exec();
}

void Orvilla3::SpeakerMessage(const std::string& title, const std::string& text)
{
    QMessageBox box(QMessageBox::Information, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    box.addButton("Ok", QMessageBox::AcceptRole);
    box.exec();
}

bool Orvilla3::SpeakerAskOk(const std::string& title, const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton("Ok", QMessageBox::AcceptRole);
    box.addButton("Cancel", QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == ok;
}

// ---- the speaker manager ---------------------------------------------------------------------

SpeakerManagerC& Orvilla3::GetSpeakerManager()
{
    if (!speakerManager) {
        speakerManager = new SpeakerManagerC(this);
        speakerManager->SetCloseAction([this] { CloseSpeakerManagerCB(); });
        connect(speakerManager->help, &QPushButton::clicked, this, [this] { ShowSpeakerManagerHelp(); });
        connect(speakerManager->Help().closeHelp, &QPushButton::clicked, this, [this] { CloseSpeakerHelpCB(); });
    }
    return *speakerManager;
}

CDeviceHandler* Orvilla3::SpeakerDevice()
{
    CDeviceHandler* h = System().FindDevice(speakerDevId);
    if (!h && speakerGridFilled)
        CloseSpeakerManagerLater();
    return h;
}

void Orvilla3::CloseSpeakerManagerLater()
{
    const int devId = speakerDevId;
    std::weak_ptr<int> alive = speakerAlive;
    QMetaObject::invokeMethod(
        this,
        [this, alive, devId] {
            if (alive.lock() && speakerGridFilled && speakerDevId == devId && speakerManager)
                speakerManager->close->click();
        },
        Qt::QueuedConnection);
}

void Orvilla3::RemoveDeviceScreens(int devId)
{
    System().DeviceSystem::RemoveDeviceScreens(devId);
    if (devId == speakerDevId && speakerGridFilled)
        CloseSpeakerManagerLater();
}

void Orvilla3::OpenSpeakerManager(int devId)
{
    SpeakerManagerFill(devId, -1);
}

void Orvilla3::SpeakerManagerFill(int devId, int channel)
{
    if (!IsGuiThread()) {
        RunOnGuiAndWait([this, devId, channel] { SpeakerManagerFill(devId, channel); }, &guiSteps);
        return;
    }
    CDeviceHandler* h = System().FindDevice(devId);
    if (!h) {
        LogAt(LOG_NOTE, "Orvilla3::SpeakerManagerFill: Device not found. devid=" + std::to_string(devId));
        return;
    }
    if (speakerGridFilled) {
        // The window is modal: a second opening can only be a posted one.
        LogAt(LOG_NOTE, "Orvilla3::SpeakerManagerFill: already open. devid=" + std::to_string(devId));
        return;
    }
    speakerDevId = devId;
    speakerChannelCount = h->GetOutputCount();
    speakerPreselected = channel;

    SpeakerManagerDlg();
    FillSpeakerGrid();
    UpdateActualSpeakers();
    CheckOutputSpeaker();

    QTableWidget* grid = GetSpeakerManager().OutputGrid;
    if (channel >= 0 && channel < speakerChannelCount) {
        grid->setCurrentCell(channel, COL_CHANNEL);
        if (CDeviceHandler* d = SpeakerDevice()) {
            const int k = d->GetChannelState(channel) - speakerPresetCount - 1;
            QComboBox* set = Combo(grid, channel, COL_SET);
            if (set && k >= 0 && k < static_cast<int>(speakerSlots.size())) {
                set->setCurrentIndex(k);
                SpeakerSelectedCB(channel);
            }
        }
    }
    RunSpeakerWindow(GetSpeakerManager());
    // Left without "Close" (the device went, or the window was closed some
    // other way): its controls go all the same.
    if (speakerGridFilled)
        CloseSpeakerManagerCB();
}

void Orvilla3::SpeakerManagerDlg()
{
    SpeakerManagerC& w = GetSpeakerManager();
    w.setWindowTitle("Speaker Manager");
    w.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    w.setMinimumSize(1040, 476);
    w.resize(1040, 476);
    w.Help().setWindowTitle("Speaker Manager Help");

    speakerSlots.clear();
    speakerNames.clear();
    speakerPresetCount = 0;
    if (CDeviceHandler* h = System().FindDevice(speakerDevId)) {
        const DeviceInfo& info = h->GetInfo();
        w.Info_Type->setText(QString::fromStdString(info.DevName));
        w.Info_Name->setText(QString::fromStdString(info.UserName));
        w.Info_IP->setText(QString::fromStdString(info.Con.FormatIP()));
        speakerPresetCount = h->GetPresetCount();
        for (const auto& [slot, name] : h->GetLibraryEntryName()) {
            speakerSlots.push_back(slot);
            speakerNames.push_back(name);
        }
    }

    QTableWidget* grid = w.OutputGrid;
    grid->setColumnCount(COL_COUNT);
    grid->setHorizontalHeaderLabels({"Channel", "Ch.Name", "Act.Spk", "Set Speaker", "Load", "Set Name", "Store",
                                     "Counter Value", "Export", "Import"});
    const int widths[COL_COUNT] = {45, 80, 140, 140, 100, 110, 100, 65, 100, 100};
    for (int c = 0; c < COL_COUNT; ++c)
        grid->setColumnWidth(c, widths[c]);
    for (int c : {COL_LOAD, COL_COUNTER, COL_IMPORT})
        grid->setColumnHidden(c, true);
    QTableWidget* speakers = w.SpeakerGrid;
    speakers->setColumnCount(2);
    speakers->setHorizontalHeaderLabels({"#", "Speakers"});
    speakers->setColumnWidth(0, 45);
    speakers->setColumnWidth(1, 150);
    FitSectionsToHeadings(*grid->horizontalHeader());
    FitSectionsToHeadings(*speakers->horizontalHeader());

    grid->setRowCount(speakerChannelCount);
    for (int i = 0; i < speakerChannelCount; ++i) {
        Item(grid, i, COL_CHANNEL)->setText(QString::number(i + 1));
        Item(grid, i, COL_NAME)->setText(QString("CH Name%1").arg(i + 1));
        Item(grid, i, COL_COUNTER);

        auto* load = new QPushButton("Load");
        auto* setName = new QLineEdit;
        // The device keeps 16 bytes of a name: a longer one would show in
        // the grid what the device does not hold.
        setName->setMaxLength(SPEAKER_NAME_MAX);
        auto* store = new QPushButton("Store");
        store->setToolTip("Store Channel Output Parameters to Speaker Library");
        auto* exportButton = new QPushButton("Export");
        exportButton->setToolTip("Export Channel Output Parameters to File");
        auto* importButton = new QPushButton("Import");
        importButton->setToolTip("Import Channel Output Parameters from File");
        auto* set = new QComboBox;
        auto* actual = new QComboBox;
        FillSpeakerDropList(*set);
        FillSpeakerDropList(*actual);
        set->setCurrentIndex(-1);
        actual->setCurrentIndex(-1);
        actual->setEnabled(false);

        grid->setCellWidget(i, COL_ACTUAL, actual);
        grid->setCellWidget(i, COL_SET, set);
        grid->setCellWidget(i, COL_LOAD, load);
        grid->setCellWidget(i, COL_SETNAME, setName);
        grid->setCellWidget(i, COL_STORE, store);
        grid->setCellWidget(i, COL_EXPORT, exportButton);
        grid->setCellWidget(i, COL_IMPORT, importButton);

        connect(load, &QPushButton::clicked, this, [this, i] { SetSpeakerDlg(i); });
        connect(store, &QPushButton::clicked, this, [this, i] { StoreSpeakerDlg(i); });
        connect(exportButton, &QPushButton::clicked, this, [this, i] { StoreSpeakerCB(i); });
        connect(importButton, &QPushButton::clicked, this, [this, i] { ImportChannelSpeaker(i); });
        connect(set, &QComboBox::currentIndexChanged, this, [this, i] { SpeakerSelectedCB(i); });
    }
    speakerGridFilled = true;
}

void Orvilla3::FillSpeakerDropList(QComboBox& list)
{
    list.clear();
    for (size_t k = 0; k < speakerSlots.size(); ++k)
        list.addItem(QString::fromStdString(EntryText(speakerSlots[k], speakerNames[k])), static_cast<int>(k));
}

void Orvilla3::FillSpeakerDropList()
{
    if (!speakerManager)
        return;
    QTableWidget* grid = speakerManager->OutputGrid;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c : {COL_ACTUAL, COL_SET})
            if (QComboBox* list = Combo(grid, r, c)) {
                const QSignalBlocker quiet(list);
                const int keep = list->currentIndex();
                FillSpeakerDropList(*list);
                list->setCurrentIndex(keep);
            }
}

void Orvilla3::FillSpeakerGrid()
{
    QTableWidget* speakers = GetSpeakerManager().SpeakerGrid;
    speakers->setRowCount(static_cast<int>(speakerSlots.size()));
    for (size_t k = 0; k < speakerSlots.size(); ++k) {
        const int row = static_cast<int>(k);
        Item(speakers, row, 0)->setText(QString::number(row + 1));
        Item(speakers, row, 1)->setText(QString::fromStdString(EntryText(speakerSlots[k], speakerNames[k])));
    }
}

void Orvilla3::UpdateActualSpeakers()
{
    CDeviceHandler* h = SpeakerDevice();
    if (!h)
        return;
    QTableWidget* grid = GetSpeakerManager().OutputGrid;
    const std::map<int, int> assigned = h->GetChannelSpeakers();
    for (int r = 0; r < grid->rowCount(); ++r) {
        const int n = Item(grid, r, COL_CHANNEL)->text().toInt();
        const auto it = assigned.find(n - 1);
        if (it == assigned.end())
            continue;
        const int k = it->second - speakerPresetCount - 1;
        QComboBox* actual = Combo(grid, r, COL_ACTUAL);
        if (actual && k >= 0 && k < static_cast<int>(speakerSlots.size()))
            actual->setCurrentIndex(k);
    }
}

void Orvilla3::PaintSpeakerRow(int row, const QColor& colour)
{
    QTableWidget* grid = GetSpeakerManager().OutputGrid;
    for (int c = 0; c < grid->columnCount(); ++c) {
        QTableWidgetItem* item = Item(grid, row, c);
        item->setBackground(colour);
        item->setForeground(Qt::white);
    }
}

int Orvilla3::SpeakerSetSelection(int row) const
{
    if (!speakerManager)
        return -1;
    const QComboBox* set = Combo(speakerManager->OutputGrid, row, COL_SET);
    if (!set || set->currentIndex() < 0)
        return -1;
    const int k = set->currentData().toInt();
    return k >= 0 && k < static_cast<int>(speakerSlots.size()) ? k : -1;
}

void Orvilla3::CheckOutputSpeaker()
{
    CDeviceHandler* h = SpeakerDevice();
    if (!h)
        return;
    std::vector<int> counts;
    if (h->HasSpeakerSupport())
        counts = h->GetSpeakerChangeCounts();
    if (static_cast<int>(counts.size()) != speakerChannelCount) {
        LogAlways("CheckOutputSpeaker: ERROR count");
        return;
    }
    QTableWidget* grid = GetSpeakerManager().OutputGrid;
    for (int i = 0; i < speakerChannelCount && i < grid->rowCount(); ++i) {
        if (counts[static_cast<size_t>(i)] > 0)
            PaintSpeakerRow(i, kChanged);
        Item(grid, i, COL_COUNTER)->setText(QString::number(counts[static_cast<size_t>(i)]));
    }
}

void Orvilla3::SpeakerSelectedCB(int row)
{
    if (!speakerManager || row < 0 || row >= speakerManager->OutputGrid->rowCount())
        return;
    QTableWidget* grid = speakerManager->OutputGrid;
    const QComboBox* set = Combo(grid, row, COL_SET);
    auto* name = qobject_cast<QLineEdit*>(grid->cellWidget(row, COL_SETNAME));
    if (!set || !name || set->currentIndex() < 0)
        return;
    const QString text = set->currentText();
    const int colon = text.indexOf(':');
    if (colon >= 0)
        name->setText(text.mid(colon + 2));
}

void Orvilla3::SetSpeakerDlg(int row)
{
    if (!SpeakerDevice())
        return;
    const int k = SpeakerSetSelection(row);
    if (k < 0) {
        SpeakerMessage("Load Speaker", "Select a Speaker from Dropdown List (Set Speaker)");
        return;
    }
    if (speakerNames[static_cast<size_t>(k)] == kEmptySlot) {
        SpeakerMessage("Load Speaker", "Empty Speaker Slot. Select another Speaker from Dropdown List!");
        return;
    }
    if (QComboBox* actual = Combo(speakerManager->OutputGrid, row, COL_ACTUAL))
        actual->setCurrentIndex(k);
    PaintSpeakerRow(row, kLoaded);
}

void Orvilla3::StoreSpeakerDlg(int row)
{
    if (!SpeakerDevice() || row < 0 || row >= speakerChannelCount)
        return;
    QTableWidget* grid = speakerManager->OutputGrid;
    auto* nameField = qobject_cast<QLineEdit*>(grid->cellWidget(row, COL_SETNAME));
    const std::string name = nameField ? FitSpeakerName(nameField->text().toStdString()) : std::string();
    const int k = SpeakerSetSelection(row);
    if (k < 0) {
        SpeakerMessage("Store Speaker", "Select a Speaker from Dropdown List (Set Speaker)");
        return;
    }
    if (name.empty()) {
        SpeakerMessage("Store Speaker", "Empty Name not allowed");
        return;
    }
    if (speakerNames[static_cast<size_t>(k)] != kEmptySlot &&
        !SpeakerAskOk("Store Speaker", "Warning: This will Replace Existing Speaker."))
        return;
    // The question ran an event loop: the device may have gone meanwhile.
    CDeviceHandler* h = SpeakerDevice();
    if (!h || !speakerGridFilled)
        return;
    const int slot = speakerPresetCount + k + 1;
    speakerNames[static_cast<size_t>(k)] = name;
    const QString text = QString::fromStdString(EntryText(slot, name));
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c : {COL_SET, COL_ACTUAL})
            if (QComboBox* list = Combo(grid, r, c)) {
                const QSignalBlocker quiet(list);
                list->setItemText(k, text);
            }
    Item(speakerManager->SpeakerGrid, k, 1)->setText(QString::fromStdString(name));
    h->WriteLibraryName(row, slot, name);
    MarkSpeakerChanged(k);
}

void Orvilla3::MarkSpeakerChanged(int k)
{
    if (!speakerManager)
        return;
    QTableWidget* grid = speakerManager->OutputGrid;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QComboBox* actual = Combo(grid, r, COL_ACTUAL); actual && actual->currentIndex() == k)
            PaintSpeakerRow(r, kStored);
}

void Orvilla3::StoreSpeakerCB(int channel)
{
    CDeviceHandler* h = SpeakerDevice();
    if (h && channel >= 0 && channel < speakerChannelCount)
        h->StoreSpeakerToDiskDlg(channel);
}

void Orvilla3::ImportChannelSpeaker(int row)
{
    CDeviceHandler* h = SpeakerDevice();
    if (!h || row < 0 || row >= speakerChannelCount)
        return;
    h->LoadSpeakerFromDiskDlg(row);
    CheckOutputSpeaker();
}

void Orvilla3::ShowSpeakerManagerHelp()
{
    RunSpeakerWindow(GetSpeakerManager().Help());
}

void Orvilla3::CloseSpeakerHelpCB()
{
    GetSpeakerManager().Help().done(QDialog::Rejected);
}

void Orvilla3::CloseSpeakerManagerCB()
{
    if (!speakerGridFilled || !speakerManager)
        return;
    speakerManager->done(QDialog::Rejected);
    ClearGrid(speakerManager->OutputGrid,
              {COL_LOAD, COL_SETNAME, COL_STORE, COL_EXPORT, COL_IMPORT, COL_SET, COL_ACTUAL});
    ClearGrid(speakerManager->SpeakerGrid, {});
    speakerGridFilled = false;
}

// ---- the speaker-changed window --------------------------------------------------------------

void Orvilla3::ShowDeviceSpeakerChanged(const std::vector<int>& devIds)
{
    if (devIds.empty())
        return;
    if (!IsGuiThread()) {
        RunOnGuiAndWait([this, devIds] { ShowDeviceSpeakerChanged(devIds); }, &guiSteps);
        return;
    }
    if (speakerChangedDlg) {
        LogAt(LOG_NOTE, "Orvilla3::ShowDeviceSpeakerChanged: already open");
        return;
    }
    speakerChangedIds = devIds;
    DeviceSpeakerChangedC dialog(System(), devIds, this);
    speakerChangedDlg = &dialog;
    speakerChangedFilled = true;
    // "Close" frees the rows' buttons before the window goes.
    disconnect(&dialog.CloseButton(), nullptr, &dialog, nullptr);
    connect(&dialog.CloseButton(), &QPushButton::clicked, this, [this] { CloseSpeakerChangedCB(); });
    RunSpeakerWindow(dialog);
    if (speakerChangedFilled)
        CloseSpeakerChangedCB();
    speakerChangedDlg = nullptr;
}

void Orvilla3::CloseSpeakerChangedCB()
{
    if (!speakerChangedDlg)
        return;
    if (speakerChangedFilled) {
        ClearGrid(&speakerChangedDlg->DeviceGrid(), {4});
        speakerChangedFilled = false;
    }
    speakerChangedDlg->done(QDialog::Rejected);
}
