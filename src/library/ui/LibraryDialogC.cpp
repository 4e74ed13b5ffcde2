#include "library/ui/LibraryDialogC.h"

#include "library/ui/LibrarySlotTable.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr const char* kPresetHelp = "\"LOAD\"/\"STORE\" Loads and Stores a Preset Library.\n\"REBUILD\"reloads all "
                                    "selected presets.";
constexpr const char* kSpeakerHelp = "\"LOAD\"/\"STORE\" Loads and Stores a Speaker Library.\n\"REBUILD\"reloads all "
                                     "selected speakers.";
constexpr const char* kDiscardQuestion =
    "Slots of this library hold presets or speakers that a change of the device type discards.\n"
    "Change the device type?";

QPushButton* Button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* Caption(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

LibraryDialogC::LibraryDialogC(LibraryContext context, QtLibraryPrompts::StatusFn status, QWidget* parent)
    : QDialog(parent), prompts(this, std::move(status))
{
    setObjectName("LibraryDialogC");
    setWindowTitle("Edit Library");
    resize(LAYOUT_WIDTH, LAYOUT_HEIGHT);
    editor = std::make_unique<LibraryEditor>(std::move(context), prompts);

    tab = new QTabWidget(this);
    tab->setObjectName("tab");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(tab);
    BuildTab(LIB_PRESET);
    BuildTab(LIB_SPEAKER);
    tab->addTab(presetTab.page, "Preset");
    tab->addTab(speakerTab.page, "Speaker");
    // The editor starts with empty type lists: one preset row "STP", no
    // speaker rows, "libname" and 0 in the head fields.
    ShowTab(LIB_PRESET);
    ShowTab(LIB_SPEAKER);
}

LibraryDialogC::~LibraryDialogC() = default;

LibraryTab& LibraryDialogC::EditorTab(int kind)
{
    return kind == LIB_SPEAKER ? editor->SpeakerTab() : editor->PresetTab();
}

void LibraryDialogC::BuildTab(int kind)
{
    const bool speakers = kind == LIB_SPEAKER;
    TabCtrls& c = speakers ? speakerTab : presetTab;
    c.page = new QWidget(this);
    c.page->setObjectName(speakers ? "speakerPage" : "presetPage");
    QWidget* p = c.page;

    auto* heading = Caption(p, speakers ? "Create Speaker Library" : "Create Preset Library");
    QFont bold = heading->font();
    bold.setPixelSize(12);
    bold.setBold(true);
    heading->setFont(bold);
    auto* help = Caption(p, speakers ? kSpeakerHelp : kPresetHelp);
    help->setTextFormat(Qt::PlainText);

    c.model = new QTableWidget(0, 2, p);
    c.model->setObjectName("model");
    c.model->setHorizontalHeaderLabels({"key", "model"});
    c.model->setColumnHidden(0, true);
    c.model->horizontalHeader()->setVisible(false);
    c.model->horizontalHeader()->setStretchLastSection(true);
    c.model->verticalHeader()->setVisible(false);
    c.model->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.model->setSelectionMode(QAbstractItemView::SingleSelection);
    c.model->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(c.model, &QTableWidget::currentCellChanged, this,
            [this, kind](int row, int, int, int) { TypeRowChanged(kind, row); });

    c.title = new QLineEdit(p);
    c.title->setObjectName("title");
    c.title->setMaxLength(kMaxTitleLength);
    c.title->setToolTip("maximum 14 charactes");
    connect(c.title, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    connect(c.title, &QLineEdit::textEdited, this, [this, kind](const QString& text) {
        if (!text.isEmpty())
            EditorTab(kind).title = text.toStdString();
    });
    connect(c.title, &QLineEdit::editingFinished, this, [this, kind] {
        TabCtrls& t = kind == LIB_SPEAKER ? speakerTab : presetTab;
        // The library name may not be empty: the field takes back the last name.
        if (t.title->text().isEmpty()) {
            QApplication::beep();
            t.title->setText(QString::fromStdString(EditorTab(kind).title));
        }
    });

    c.version = new QSpinBox(p);
    c.version->setObjectName("version");
    c.version->setRange(0, 99);
    connect(c.version, &QSpinBox::valueChanged, this, [this, kind](int v) {
        if (!showing)
            EditorTab(kind).version = v;
    });

    c.comment = new QPlainTextEdit(p);
    c.comment->setObjectName("comment");
    connect(c.comment, &QPlainTextEdit::textChanged, this, [this, kind] {
        if (!showing)
            EditorTab(kind).comment =
                (kind == LIB_SPEAKER ? speakerTab : presetTab).comment->toPlainText().toStdString();
    });

    c.actversion = new QLabel(p);
    c.actversion->setObjectName("actversion");
    c.actversion->setTextFormat(Qt::PlainText);

    c.ac = new LibrarySlotTable(*editor, kind, p);

    c.load = Button(p, "load", "Load");
    c.clear = Button(p, "clear", "Clear");
    c.store = Button(p, "store", "Store");
    c.ok = Button(p, "ok", "Close");
    if (speakers) {
        c.loadDefault = Button(p, "LoadDefaultSpeaker", "Load Default Speaker");
        connect(c.load, &QPushButton::clicked, this,
                [this] { Run(LIB_SPEAKER, [this] { editor->LoadSpeakerLib(); }); });
        connect(c.store, &QPushButton::clicked, this,
                [this] { Run(LIB_SPEAKER, [this] { editor->StoreSpeakerLib(); }); });
        connect(c.clear, &QPushButton::clicked, this, [this] { ClearSpeakerLib(); });
        connect(c.loadDefault, &QPushButton::clicked, this,
                [this] { Run(LIB_SPEAKER, [this] { editor->LoadDefaultSpeakers(); }); });
    } else {
        c.loadDefault = Button(p, "LoadDefaultPreset", "Load Default Preset");
        c.storedef = Button(p, "storedef", "StoreAsDefault");
        c.storedef->setToolTip("stores library as default library");
        c.rebuild = Button(p, "rebuild", "Rebuild");
        connect(c.load, &QPushButton::clicked, this, [this] { Run(LIB_PRESET, [this] { editor->LoadPresetLib(); }); });
        connect(c.store, &QPushButton::clicked, this,
                [this] { Run(LIB_PRESET, [this] { editor->StorePresetLib(true); }); });
        connect(c.storedef, &QPushButton::clicked, this,
                [this] { Run(LIB_PRESET, [this] { editor->StorePresetLib(false); }); });
        connect(c.clear, &QPushButton::clicked, this, [this] { ClearPresetLib(); });
        connect(c.rebuild, &QPushButton::clicked, this,
                [this] { Run(LIB_PRESET, [this] { editor->RebuildPresets(); }); });
        connect(c.loadDefault, &QPushButton::clicked, this,
                [this] { Run(LIB_PRESET, [this] { editor->LoadDefaultPresets(); }); });
    }
    connect(c.ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(p);
    grid->addWidget(heading, 0, 0, 1, 2);
    grid->addWidget(help, 1, 0, 1, 2);
    grid->addWidget(Caption(p, "Device"), 2, 0);
    grid->addWidget(c.model, 3, 0, 5, 1);
    grid->addWidget(Caption(p, "Library Name"), 2, 1);
    grid->addWidget(c.title, 3, 1);
    grid->addWidget(Caption(p, "Version"), 4, 1);
    grid->addWidget(c.version, 5, 1);
    grid->addWidget(c.actversion, 6, 1);
    grid->addWidget(Caption(p, "Comment"), 2, 2);
    grid->addWidget(c.comment, 3, 2, 5, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {c.load, c.loadDefault, c.rebuild, c.clear, c.storedef, c.store})
        if (b)
            buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 8, 0, 1, 3);
    grid->addWidget(Caption(p, "Presets"), 9, 0);
    grid->addWidget(c.ac, 10, 0, 1, 3);
    grid->setRowStretch(10, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(c.ok);
    grid->addLayout(bottom, 11, 0, 1, 3);
}

void LibraryDialogC::ShowTab(int kind)
{
    TabCtrls& c = kind == LIB_SPEAKER ? speakerTab : presetTab;
    const LibraryTab& t = EditorTab(kind);
    showing = true;
    c.title->setText(QString::fromStdString(t.title));
    c.version->setValue(t.version.value_or(0));
    c.comment->setPlainText(QString::fromStdString(t.comment));
    c.actversion->setText(QString::fromStdString(t.actversion));
    {
        const QSignalBlocker block(c.model);
        if (t.selected >= 0 && t.selected < c.model->rowCount())
            c.model->setCurrentCell(t.selected, 1);
    }
    c.ac->Refresh();
    showing = false;
}

void LibraryDialogC::Run(int kind, const std::function<void()>& op)
{
    // Without a device type every operation of the tab would do nothing,
    // and the user would not learn why.
    if (!EditorTab(kind).HasTypes()) {
        prompts.PromptOK(kind == LIB_SPEAKER ? kNoSpeakerTypes : kNoPresetTypes);
        return;
    }
    op();
    ShowTab(kind);
}

void LibraryDialogC::InitLibrary(const LibraryTypeLists& lists)
{
    if (listsFilled)
        return;
    listsFilled = true;
    // Presets first: the speaker numbering needs the preset list's types.
    for (int kind : {LIB_PRESET, LIB_SPEAKER}) {
        const auto& types = kind == LIB_SPEAKER ? lists.speaker : lists.preset;
        QTableWidget* model = Tab(kind).model;
        const QSignalBlocker block(model);
        for (const LibraryType& t : types) {
            const int row = model->rowCount();
            model->insertRow(row);
            model->setItem(row, 0, new QTableWidgetItem(QString::number(t.key)));
            model->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(t.model)));
            if (kind == LIB_SPEAKER)
                editor->AddSpeakerType(t.key, t.model);
            else
                editor->AddPresetType(t.key, t.model);
        }
    }
    ShowTab(LIB_PRESET);
    ShowTab(LIB_SPEAKER);
}

void LibraryDialogC::TypeRowChanged(int kind, int row)
{
    if (showing || row < 0)
        return;
    const int selected = EditorTab(kind).selected;
    if (row == selected)
        return;
    if (editor->HasFilledSlots(kind) && !prompts.AskOkCancel(kDiscardQuestion)) {
        // "Cancel": the type and the slots stay as they were.
        ShowTab(kind);
        return;
    }
    if (kind == LIB_SPEAKER)
        editor->SelectSpeakerType(row);
    else
        editor->SelectPresetType(row);
    ShowTab(kind);
}

void LibraryDialogC::ClearPresetLib()
{
    Run(LIB_PRESET, [this] { editor->ClearPresetLib(); });
}

void LibraryDialogC::ClearSpeakerLib()
{
    Run(LIB_SPEAKER, [this] { editor->ClearSpeakerLib(); });
}

void LibraryDialogC::ClearPresetSlot(int row)
{
    Run(LIB_PRESET, [this, row] { editor->ClearPresetSlot(row); });
}

void LibraryDialogC::ClearSpeakerSlot(int row)
{
    Run(LIB_SPEAKER, [this, row] { editor->ClearSpeakerSlot(row); });
}
