#include "library/ui/LibrarySlotTable.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include <numeric>

LibrarySlotTable::LibrarySlotTable(LibraryEditor& editor, int kind, QWidget* parent)
    : QTableWidget(parent), editor_(editor), kind_(kind)
{
    setObjectName(kind == LIB_SPEAKER ? "speakerSlots" : "presetSlots");
    QStringList headers{"#", "Name", "Path", "", "Comment", "Clear"};
    widths_ = kind == LIB_SPEAKER ? std::vector<int>{1, 4, 8, 2, 8, 2, 2} : std::vector<int>{2, 4, 8, 2, 8, 2};
    if (kind == LIB_SPEAKER)
        headers << "Store";
    setColumnCount(headers.size());
    setHorizontalHeaderLabels(headers);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    Refresh();
}

void LibrarySlotTable::Refresh()
{
    const LibraryTab& tab = kind_ == LIB_SPEAKER ? editor_.SpeakerTab() : editor_.PresetTab();
    setRowCount(0);
    setRowCount(static_cast<int>(tab.rows.size()));
    for (int r = 0; r < rowCount(); ++r)
        FillRow(r);
    SpreadColumns();
}

void LibrarySlotTable::FillRow(int row)
{
    const LibraryTab& tab = kind_ == LIB_SPEAKER ? editor_.SpeakerTab() : editor_.PresetTab();
    const LibrarySlotRow& cells = tab.rows[static_cast<size_t>(row)];

    auto* number = new QTableWidgetItem(QString::fromStdString(cells.label));
    number->setFlags(Qt::ItemIsEnabled);
    setItem(row, COL_NUMBER, number);

    auto* name = new QLineEdit(QString::fromStdString(cells.name));
    name->setMaxLength(kMaxNameLength);
    connect(name, &QLineEdit::editingFinished, this, [this, name, row] {
        const LibraryTab& t = kind_ == LIB_SPEAKER ? editor_.SpeakerTab() : editor_.PresetTab();
        if (row >= static_cast<int>(t.rows.size()))
            return;
        // A slot name may not be empty: the field takes back what it held.
        if (name->text().isEmpty()) {
            QApplication::beep();
            name->setText(QString::fromStdString(t.rows[static_cast<size_t>(row)].name));
            return;
        }
        editor_.SetSlotName(kind_, row, name->text().toStdString());
    });
    setCellWidget(row, COL_NAME, name);

    auto* path = new QLineEdit(QString::fromStdString(cells.path));
    path->setEnabled(false);
    setCellWidget(row, COL_PATH, path);

    auto* open = new QPushButton("Open");
    connect(open, &QPushButton::clicked, this, [this, row] {
        RunOnRow(row, kind_ == LIB_SPEAKER ? &LibraryEditor::OpenSpeakerSlot : &LibraryEditor::OpenPresetSlot);
    });
    setCellWidget(row, COL_OPEN, open);

    auto* comment = new QPlainTextEdit(QString::fromStdString(cells.comment));
    connect(comment, &QPlainTextEdit::textChanged, this, [this, comment, row] {
        editor_.SetSlotComment(kind_, row, comment->toPlainText().toStdString());
    });
    setCellWidget(row, COL_COMMENT, comment);

    auto* clear = new QPushButton("Clear");
    connect(clear, &QPushButton::clicked, this, [this, row] {
        RunOnRow(row, kind_ == LIB_SPEAKER ? &LibraryEditor::ClearSpeakerSlot : &LibraryEditor::ClearPresetSlot);
    });
    setCellWidget(row, COL_CLEAR, clear);

    if (kind_ == LIB_SPEAKER) {
        auto* store = new QPushButton("Store");
        connect(store, &QPushButton::clicked, this, [this, row] { RunOnRow(row, &LibraryEditor::ExportSpeaker); });
        setCellWidget(row, COL_STORE, store);
    }
}

void LibrarySlotTable::RunOnRow(int row, void (LibraryEditor::*op)(int))
{
    (editor_.*op)(row);
    // The button that ran this is one of the widgets Refresh replaces.
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void LibrarySlotTable::DropFiles(int line, const std::vector<std::filesystem::path>& files)
{
    if (kind_ == LIB_SPEAKER)
        editor_.DropSpeakerFiles(line, files);
    else
        editor_.DropPresetFiles(line, files);
    Refresh();
}

namespace {

std::vector<std::filesystem::path> LocalFiles(const QMimeData* mime)
{
    std::vector<std::filesystem::path> files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files.emplace_back(url.toLocalFile().toStdString());
    return files;
}

} // namespace

void LibrarySlotTable::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void LibrarySlotTable::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void LibrarySlotTable::dropEvent(QDropEvent* event)
{
    const auto files = LocalFiles(event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const int at = rowAt(event->position().toPoint().y());
    DropFiles(at < 0 ? rowCount() : at, files);
}

void LibrarySlotTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    SpreadColumns();
}

void LibrarySlotTable::SpreadColumns()
{
    const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
    const int width = viewport()->width();
    if (total <= 0 || width <= 0)
        return;
    for (int c = 0; c < columnCount() && c < static_cast<int>(widths_.size()); ++c)
        setColumnWidth(c, width * widths_[static_cast<size_t>(c)] / total);
}
