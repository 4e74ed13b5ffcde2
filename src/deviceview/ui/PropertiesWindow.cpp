#include "deviceview/ui/PropertiesWindow.h"

#include "deviceview/PropertyRows.h"
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/DGroup.h"
#include "deviceview/ui/DParentCtrl.h"
#include "deviceview/ui/DeviceObjectCtrl.h"
#include "deviceview/ui/Orvilla3Test1.h"

#include "controls/DiagramColorButton.h"
#include "devices/GroupInfoGui.h"
#include "devices/GroupTable.h"
#include "foundation/ui/TypedNumber.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using PropertyRows::Editor;

namespace {

// An editor of ours that reports a change through a callback (cleared when
// the editor leaves its row, so a late report reaches nobody).
struct Notifying {
    virtual ~Notifying() = default;
    std::function<void()> WhenChanged;
};

// A number field. It hands on only numbers in its row's range: an empty
// entry or one out of range is dropped when the edit ends, and the field
// shows the value in force again. A value shown from an object may lie
// outside the range (an object far right on a large sheet); the field shows
// it as it is, and its arrows step back into the range.
class SpinField : public QDoubleSpinBox, public Notifying {
public:
    SpinField(const PropertyRows::Row& row, double value) : row_(row), inForce_(value)
    {
        setDecimals(row.editor == Editor::IntSpin ? 0 : row.decimals);
        setRange(std::min(row.range.min, value), std::max(row.range.max, value));
        setSingleStep(row.range.step);
        setKeyboardTracking(false);
        setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
        setValue(value);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
    }
    double InForce() const { return inForce_; }

protected:
    QValidator::State validate(QString& text, int&) const override
    {
        switch (PropertyRows::CheckEntry(row_, TypedNumber::Normalised(text).toStdString())) {
        case PropertyRows::Entry::Acceptable:
            return QValidator::Acceptable;
        case PropertyRows::Entry::Intermediate:
            return QValidator::Intermediate;
        default:
            return QValidator::Invalid;
        }
    }
    double valueFromText(const QString& text) const override
    {
        return PropertyRows::ParseNumber(TypedNumber::Normalised(text).toStdString(), row_.editor == Editor::IntSpin)
            .value_or(inForce_);
    }
    QString textFromValue(double v) const override
    {
        return QString::fromStdString(PropertyRows::FormatNumber(v, decimals()));
    }
    void stepBy(int steps) override
    {
        const double v = std::clamp(inForce_ + steps * row_.range.step, row_.range.min, row_.range.max);
        edited_ = false;
        Take(v);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && edited_) {
            // The entry is taken back: the leaving that follows hands nothing on.
            edited_ = false;
            setValue(inForce_);
            lineEdit()->setText(textFromValue(inForce_));
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            Commit();
        QDoubleSpinBox::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Commit();
        QDoubleSpinBox::focusOutEvent(e);
    }

private:
    void Commit()
    {
        // Passing through the field changes nothing.
        if (!edited_)
            return;
        edited_ = false;
        if (const std::optional<double> v =
                PropertyRows::AcceptNumber(row_, TypedNumber::Normalised(text()).toStdString())) {
            Take(*v);
            return;
        }
        setValue(inForce_);
        lineEdit()->setText(textFromValue(inForce_));
    }
    void Take(double v)
    {
        inForce_ = v;
        setValue(v);
        lineEdit()->setText(textFromValue(v));
        if (WhenChanged)
            WhenChanged();
    }

    PropertyRows::Row row_;
    double inForce_;
    bool edited_ = false;
};

// A line of text, handed on when its edit ends with a change. Escape takes
// the edit back: the field shows the text in force again, and the leaving
// that follows (a click elsewhere) hands nothing on.
class TextField : public QLineEdit, public Notifying {
public:
    explicit TextField(const QString& text) : QLineEdit(text), inForce_(text)
    {
        connect(this, &QLineEdit::editingFinished, this, [this] {
            if (!isModified())
                return;
            setModified(false);
            inForce_ = this->text();
            if (WhenChanged)
                WhenChanged();
        });
    }
    // Shows a text as the one in force; nothing is handed on.
    void SetText(const QString& text)
    {
        inForce_ = text;
        setText(text);
        setModified(false);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && isModified()) {
            SetText(inForce_);
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    QString inForce_;
};

// A file name with a browse button; the name is handed on when its edit
// ends or a file was chosen.
class FileField : public QWidget, public Notifying {
public:
    explicit FileField(const QString& name)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        edit_ = new TextField(name);
        auto* browse = new QToolButton;
        browse->setText("...");
        row->addWidget(edit_, 1);
        row->addWidget(browse);
        edit_->WhenChanged = [this] { Changed(); };
        connect(browse, &QToolButton::clicked, this, [this] {
            const QString chosen = QFileDialog::getOpenFileName(
                this, QString(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                "Image files (*.png *.jpg *.jpeg *.tif* *.bmp *.gif);;All files (*)");
            if (chosen.isEmpty())
                return;
            edit_->SetText(chosen);
            Changed();
        });
    }
    QString Text() const { return edit_->text(); }
    void SetText(const QString& text) { edit_->SetText(text); }

private:
    void Changed()
    {
        if (WhenChanged)
            WhenChanged();
    }
    TextField* edit_;
};

// "Off" (1) and "On" (2); a state of 0 shows neither.
class SwitchField : public QWidget, public Notifying {
public:
    explicit SwitchField(int value)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(2, 0, 2, 0);
        group_ = new QButtonGroup(this);
        for (const PropertyRows::Choice& c : PropertyRows::SwitchChoices) {
            auto* b = new QRadioButton(c.text);
            group_->addButton(b, c.value);
            row->addWidget(b);
        }
        row->addStretch(1);
        if (QAbstractButton* b = group_->button(value))
            b->setChecked(true);
        connect(group_, &QButtonGroup::idClicked, this, [this] {
            if (WhenChanged)
                WhenChanged();
        });
    }
    int Value() const { return std::max(0, group_->checkedId()); }

private:
    QButtonGroup* group_;
};

// The value an editor holds now, of the type its row shows.
QVariant ValueOf(QWidget* e)
{
    if (auto* spin = dynamic_cast<SpinField*>(e))
        return spin->decimals() == 0 ? QVariant(static_cast<int>(std::lround(spin->InForce())))
                                     : QVariant(spin->InForce());
    if (auto* file = dynamic_cast<FileField*>(e))
        return file->Text();
    if (auto* sw = dynamic_cast<SwitchField*>(e))
        return sw->Value();
    if (auto* color = qobject_cast<DiagramColorButton*>(e))
        return color->GetColor();
    if (auto* option = qobject_cast<QCheckBox*>(e))
        return option->isChecked();
    if (auto* list = qobject_cast<QComboBox*>(e))
        return list->currentData().toInt();
    if (auto* text = qobject_cast<QLineEdit*>(e))
        return text->text();
    return 0;
}

QTableWidgetItem* FixedItem(const QVariant& value)
{
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

PropertiesWindow::PropertiesWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("PropertiesWindow");
    grid = new QTableWidget(0, COLUMNS, this);
    grid->setObjectName("PropertiesGrid");
    grid->setHorizontalHeaderLabels({"Type", "Value", "TypeId", "pCtrl", "Delete Ctrl", "custom"});
    for (int c = COL_TYPEID; c < COLUMNS; ++c)
        grid->setColumnHidden(c, true);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    grid->horizontalHeader()->setMinimumSectionSize(10);
    grid->horizontalHeader()->setSectionResizeMode(COL_VALUE, QHeaderView::Stretch);
    // Values are edited in the rows' own editors only.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);

    auto option = [this](const char* name) {
        auto* o = new QCheckBox(this);
        o->setObjectName(name);
        o->hide();
        connect(o, &QCheckBox::clicked, this, [this, o] { OnChange(RowOfEditor(o)); });
        return o;
    };
    lockOption = option("LockOption");
    showGridOption = option("ShowGridOption");
    transparentOption = option("TransparentOption");
}

PropertiesWindow::~PropertiesWindow()
{
    ++fill;
    for (RowEditor& r : rowEditors) {
        if (!r.editor || !r.owned)
            continue;
        if (auto* n = dynamic_cast<Notifying*>(r.editor.data()))
            n->WhenChanged = nullptr;
        disconnect(r.editor, nullptr, this, nullptr);
        delete r.editor.data();
    }
    rowEditors.clear();
    for (const QPointer<DCtrl>& o : objects)
        if (o)
            disconnect(o, nullptr, this, nullptr);
    grid->setRowCount(0);
}

QWidget* PropertiesWindow::EditorAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(rowEditors.size()))
        return nullptr;
    return rowEditors[static_cast<std::size_t>(row)].editor;
}

int PropertiesWindow::FindRow(const QString& label) const
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const QTableWidgetItem* item = grid->item(r, COL_TYPE); item && item->text() == label)
            return r;
    return -1;
}

int PropertiesWindow::RowOfEditor(const QObject* editor) const
{
    if (!editor)
        return -1;
    for (std::size_t r = 0; r < rowEditors.size(); ++r)
        if (rowEditors[r].editor == editor)
            return static_cast<int>(r);
    return -1;
}

DCtrl* PropertiesWindow::RowObject(int row) const
{
    const QTableWidgetItem* item = grid->item(row, COL_CTRL);
    const int place = item ? item->data(Qt::DisplayRole).toInt() : 0;
    if (place <= 0 || place > static_cast<int>(objects.size()))
        return nullptr;
    return objects[static_cast<std::size_t>(place - 1)].data();
}

void PropertiesWindow::DisposeEditors()
{
    for (RowEditor& r : rowEditors) {
        QWidget* e = r.editor;
        if (!e)
            continue;
        if (r.owned) {
            if (auto* n = dynamic_cast<Notifying*>(e))
                n->WhenChanged = nullptr;
            disconnect(e, nullptr, this, nullptr);
            e->hide();
            e->deleteLater();
        } else {
            // One of the window's own check boxes: out of the cell before the
            // grid lets the cell go.
            e->hide();
            e->setParent(this);
        }
    }
    rowEditors.clear();
    for (const QPointer<DCtrl>& o : objects)
        if (o)
            disconnect(o, nullptr, this, nullptr);
}

void PropertiesWindow::Watch(DCtrl* object)
{
    const unsigned watched = fill;
    connect(object, &QObject::destroyed, this, [this, watched] {
        if (watched != fill)
            return;
        // Not inside the object's destruction: from the event loop, and only
        // if no other selection came in the meantime.
        QTimer::singleShot(0, this, [this, watched] {
            if (watched == fill)
                SetObjects(nullptr);
        });
    });
}

void PropertiesWindow::SetObjects(const Selection* selection)
{
    ++fill;
    DisposeEditors();
    grid->setRowCount(0);
    kinds.clear();
    objects.clear();
    if (selection)
        for (const QPointer<DCtrl>& o : *selection)
            if (o && std::find(objects.begin(), objects.end(), o) == objects.end())
                objects.push_back(o);
    if (objects.empty()) {
        for (int kind : PropertyRows::SheetKinds)
            AddRow(kind, nullptr);
    } else {
        const bool several = objects.size() >= 2;
        for (const QPointer<DCtrl>& o : objects) {
            Watch(o);
            CollectKinds(o, several);
        }
        DCtrl* first = objects.front();
        for (const PropertyEntry& k : std::vector<PropertyEntry>(kinds))
            AddRow(k.kind, first);
    }
    // Each kind of object brings its own labels ("Number of biquads" of a
    // group): the label column takes the longest, the values the rest.
    grid->resizeColumnToContents(COL_TYPE);
}

void PropertiesWindow::CollectKinds(DCtrl* object, bool several)
{
    if (object)
        PropertyRows::CollectKinds(kinds, object->Entries(), several);
}

int PropertiesWindow::AppendRow(const QString& label, const QVariant& value, int kind, DCtrl* object, QWidget* editor,
                                bool owned, int custom)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    int place = 0;
    if (object)
        if (const auto it = std::find(objects.begin(), objects.end(), object); it != objects.end())
            place = static_cast<int>(it - objects.begin()) + 1;
    grid->setItem(row, COL_TYPE, FixedItem(label));
    QTableWidgetItem* valueItem = FixedItem(editor ? QVariant() : value);
    valueItem->setData(Qt::UserRole, value);
    grid->setItem(row, COL_VALUE, valueItem);
    grid->setItem(row, COL_TYPEID, FixedItem(kind));
    grid->setItem(row, COL_CTRL, FixedItem(place));
    grid->setItem(row, COL_DELETE, FixedItem(editor != nullptr && owned));
    grid->setItem(row, COL_CUSTOM, FixedItem(custom >= 0 ? QVariant(custom) : QVariant()));
    rowEditors.push_back({editor, editor != nullptr && owned});
    if (editor) {
        // The cell holds a frame that the grid may delete; the editor in it
        // stays the window's.
        auto* cell = new QWidget;
        auto* box = new QHBoxLayout(cell);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(editor);
        editor->show();
        grid->setCellWidget(row, COL_VALUE, cell);
    }
    return row;
}

void PropertiesWindow::SetRowValue(int row, const QVariant& value)
{
    if (QTableWidgetItem* item = grid->item(row, COL_VALUE))
        item->setData(Qt::UserRole, value);
}

QWidget* PropertiesWindow::MakeEditor(int kind, const QVariant& value, bool& owned)
{
    const PropertyRows::Row* row = PropertyRows::Find(kind);
    owned = true;
    auto report = [this](QWidget* editor) { return [this, editor] { OnChange(RowOfEditor(editor)); }; };
    switch (row->editor) {
    case Editor::None:
        return nullptr;
    case Editor::Text: {
        auto* edit = new TextField(value.toString());
        edit->WhenChanged = report(edit);
        return edit;
    }
    case Editor::DoubleSpin:
    case Editor::IntSpin: {
        auto* spin = new SpinField(*row, value.toDouble());
        spin->WhenChanged = report(spin);
        return spin;
    }
    case Editor::LockOption:
    case Editor::GridOption:
    case Editor::TransparentOption: {
        QCheckBox* o = row->editor == Editor::LockOption   ? lockOption
                       : row->editor == Editor::GridOption ? showGridOption
                                                           : transparentOption;
        o->setChecked(value.toBool());
        owned = false;
        return o;
    }
    case Editor::Option: {
        auto* o = new QCheckBox;
        o->setChecked(value.toBool());
        connect(o, &QCheckBox::clicked, this, report(o));
        return o;
    }
    case Editor::Color: {
        auto* c = new DiagramColorButton;
        c->SetColor(value.value<QColor>());
        connect(c, &DiagramColorButton::ColorChanged, this, report(c));
        return c;
    }
    case Editor::DropList: {
        auto* list = new QComboBox;
        const auto& choices = kind == PropertyRows::ALIGN_H ? PropertyRows::AlignHChoices : PropertyRows::AlignVChoices;
        for (const PropertyRows::Choice& c : choices)
            list->addItem(c.text, c.value);
        list->setCurrentIndex(list->findData(value.toInt()));
        connect(list, &QComboBox::activated, this, report(list));
        return list;
    }
    case Editor::File: {
        auto* f = new FileField(value.toString());
        f->WhenChanged = report(f);
        return f;
    }
    case Editor::Button: {
        auto* b = new QPushButton;
        connect(b, &QPushButton::clicked, this, report(b));
        return b;
    }
    case Editor::Switch: {
        auto* s = new SwitchField(value.toInt());
        s->WhenChanged = report(s);
        return s;
    }
    }
    return nullptr;
}

void PropertiesWindow::AddRow(int kind, DCtrl* object)
{
    using namespace PropertyRows;
    const Row* row = Find(kind);
    if (!row)
        return;
    auto add = [&](const QVariant& value) {
        bool owned = true;
        QWidget* editor = MakeEditor(kind, value, owned);
        AppendRow(row->label, value, kind, object, editor, owned);
    };
    const bool sheetRow = std::find(std::begin(SheetKinds), std::end(SheetKinds), kind) != std::end(SheetKinds);
    if (sheetRow) {
        switch (kind) {
        case SHEET_WIDTH:
        case SHEET_HEIGHT: {
            double size = 0.0;
            if (!WhenSheet)
                return;
            WhenSheet(kind == SHEET_WIDTH ? GET_SHEET_WIDTH : GET_SHEET_HEIGHT, 0, 0.0, &size);
            if (size > 0)
                add(size);
            return;
        }
        case SHOW_GRID: {
            int shown = -1;
            if (!WhenSheet)
                return;
            WhenSheet(GET_SHOW_GRID, 0, 0.0, &shown);
            if (shown != -1)
                add(shown != 0);
            return;
        }
        case GRID_COLOR:
        case SHEET_BACK_COLOR: {
            QColor c = kind == GRID_COLOR ? QColor(0, 0, 0) : QColor(255, 255, 255);
            if (WhenSheet)
                WhenSheet(kind == GRID_COLOR ? GET_GRID_COLOR : GET_BACK_COLOR, 0, 0.0, &c);
            add(c);
            return;
        }
        default: { // Grid-X, Grid-Y
            float step = -1.0f;
            if (!WhenSheet)
                return;
            WhenSheet(kind == GRID_X ? GET_GRID_X : GET_GRID_Y, 0, 0.0, &step);
            if (step != -1.0f)
                add(static_cast<double>(step));
            return;
        }
        }
    }
    if (!object)
        return;
    auto* label = qobject_cast<BeschriftungCtrl*>(object);
    switch (kind) {
    case TYPE:
        add(QString::fromStdString(object->GetTypeKeyword()));
        return;
    case TYPE_NAME:
        add(object->GetTypeName());
        return;
    case NAME:
        add(object->GetName());
        return;
    case LEFT:
        add(static_cast<double>(object->logicalRect.left));
        return;
    case TOP:
        add(static_cast<double>(object->logicalRect.top));
        return;
    case WIDTH:
        add(static_cast<double>(object->logicalRect.Width()));
        return;
    case HEIGHT:
        add(static_cast<double>(object->logicalRect.Height()));
        return;
    case LOCK:
        add(object->IsLocked());
        return;
    case SHOW_NAME:
        add(object->IsShowName());
        return;
    case TEXT_SIZE:
        add(object->GetTextSize());
        return;
    case FRAME_SIZE:
        add(object->GetFrameSize());
        return;
    case TEXT_COLOR:
        add(object->GetTextColor());
        return;
    case BACK_COLOR:
        add(object->GetBackColor());
        return;
    case FRAME_COLOR:
        add(object->GetFrameColor());
        return;
    case TRANSPARENT:
        add(label ? label->IsTransparent() : false);
        return;
    case ALIGN_H:
    case ALIGN_V:
        // Only the text label aligns its text.
        if (object->GetTypeKeyword() == "TextCtrl" && label)
            add(kind == ALIGN_H ? label->GetAlignH() : label->GetAlignV());
        return;
    case FILENAME:
        add(object->GetFilename());
        return;
    case CLEAR_GROUP:
    case SIGNALING:
    case EDIT:
        add(0);
        return;
    case MERGE_DEVICE: {
        // Virtual, in the system: what an unknown device, or a program
        // without an editor, is taken for.
        int word = 12;
        Orvilla3Test1::GetDeviceFlags(object->GetDevId(), word);
        if (word & 4)
            add(0);
        return;
    }
    case BIQUADS: {
        const auto* group = qobject_cast<DGroup*>(object);
        add(group ? group->Record().BiquadCount() : 5);
        return;
    }
    case ADD_GROUP_CH: {
        if (!groupingMode)
            return;
        const _GroupInfoGui record = GetGroupTemplate();
        std::vector<int> devices;
        for (const QPointer<DCtrl>& o : objects)
            if (o)
                devices.push_back(o->GetDevId());
        std::vector<_GROUPSTATE> states;
        const std::vector<int> channels = CommonGroupSlots(
            devices, record, &states, [](int devId, const _GroupInfoGui& r, std::vector<_GROUPSTATE>& out) {
                return Orvilla3Test1::CheckGrouping(devId, r, out);
            });
        const std::vector<int> stateValues(states.begin(), states.end());
        for (const auto& [channel, state] : GroupChannelRows(channels, stateValues, record.ChannelCount())) {
            bool owned = true;
            QWidget* editor = MakeEditor(kind, state, owned);
            AppendRow(QString::fromStdString(GroupChannelLabel(channel)), state, kind, object, editor, owned, channel);
        }
        return;
    }
    default:
        return;
    }
}

void PropertiesWindow::OnChange(int row)
{
    using namespace PropertyRows;
    if (row < 0 || row >= grid->rowCount())
        return;
    const int kind = grid->item(row, COL_TYPEID)->data(Qt::DisplayRole).toInt();
    const QVariant value = ValueOf(EditorAt(row));
    SetRowValue(row, value);
    DCtrl* rowObject = RowObject(row);
    // Guarded copies: an action may run a dialog, during which objects may go.
    const Selection targets = objects;
    auto each = [&targets](const std::function<void(DCtrl&)>& apply) {
        for (const QPointer<DCtrl>& o : targets)
            if (o)
                apply(*o);
    };
    auto sheet = [this](int op, int arg, double v, void* data) {
        if (WhenSheet)
            WhenSheet(op, arg, v, data);
    };
    auto settled = [&targets] {
        // The selection's frame goes round the objects where they are now.
        for (const QPointer<DCtrl>& o : targets)
            if (o && o->Canvas()) {
                o->Canvas()->SyncGroupFrame();
                return;
            }
    };
    switch (kind) {
    case NAME:
        each([&](DCtrl& o) { o.SetName(value.toString()); });
        if (Orvilla3Test1* editor = Orvilla3Test1::GetInstance())
            editor->RefreshItems();
        return;
    case LEFT:
        each([&](DCtrl& o) { o.SetPos(QPointF(value.toDouble(), o.logicalRect.top)); });
        settled();
        return;
    case TOP:
        each([&](DCtrl& o) { o.SetPos(QPointF(o.logicalRect.left, value.toDouble())); });
        settled();
        return;
    case WIDTH:
    case HEIGHT: {
        if (!rowObject)
            return;
        const QSizeF size = kind == WIDTH ? QSizeF(value.toDouble(), rowObject->logicalRect.Height())
                                          : QSizeF(rowObject->logicalRect.Width(), value.toDouble());
        each([&](DCtrl& o) {
            o.SetSize(size);
            o.ShowFrame();
            o.Updated();
            o.update();
        });
        settled();
        return;
    }
    case LOCK:
        each([&](DCtrl& o) { o.SetLocked(value.toBool()); });
        return;
    case SHOW_NAME:
        each([&](DCtrl& o) { o.SetShowName(value.toBool()); });
        return;
    case TEXT_SIZE:
        each([&](DCtrl& o) { o.SetTextSize(value.toInt()); });
        return;
    case FRAME_SIZE:
        each([&](DCtrl& o) { o.SetFrameSize(value.toInt()); });
        return;
    case TEXT_COLOR:
        each([&](DCtrl& o) { o.SetTextColor(value.value<QColor>()); });
        return;
    case BACK_COLOR:
        each([&](DCtrl& o) { o.SetBackColor(value.value<QColor>()); });
        return;
    case FRAME_COLOR:
        each([&](DCtrl& o) { o.SetFrameColor(value.value<QColor>()); });
        return;
    case TRANSPARENT:
        each([&](DCtrl& o) {
            if (auto* label = qobject_cast<BeschriftungCtrl*>(&o))
                label->SetTransparent(value.toBool());
        });
        return;
    case ALIGN_H:
    case ALIGN_V:
        each([&](DCtrl& o) {
            auto* label = qobject_cast<BeschriftungCtrl*>(&o);
            if (!label || o.GetTypeKeyword() != "TextCtrl")
                return;
            if (kind == ALIGN_H)
                label->SetAlignH(value.toInt());
            else
                label->SetAlignV(value.toInt());
        });
        return;
    case FILENAME:
        if (rowObject && !value.toString().isEmpty() && !rowObject->SetFilename(value.toString()))
            RefusePicture(row, value.toString());
        return;
    case CLEAR_GROUP:
        each([](DCtrl& o) { o.ClearGroup(1); });
        return;
    case SIGNALING:
        each([](DCtrl& o) { o.Signal(); });
        return;
    case ADD_GROUP_CH:
        ApplyGroupChannel(row, value.toInt());
        return;
    case MERGE_DEVICE:
    case EDIT:
        if (rowObject)
            sheet(kind == MERGE_DEVICE ? MERGE : EDIT_DEVICE, rowObject->GetDevId(), 0.0, nullptr);
        return;
    case SHEET_WIDTH:
        sheet(SET_SHEET_WIDTH, 0, value.toDouble(), nullptr);
        return;
    case SHEET_HEIGHT:
        sheet(SET_SHEET_HEIGHT, 0, value.toDouble(), nullptr);
        return;
    case SHOW_GRID:
        sheet(SET_SHOW_GRID, value.toBool() ? 1 : 0, 0.0, nullptr);
        return;
    case GRID_COLOR:
    case SHEET_BACK_COLOR: {
        QColor c = value.value<QColor>();
        sheet(kind == GRID_COLOR ? SET_GRID_COLOR : SET_BACK_COLOR, 0, 0.0, &c);
        return;
    }
    case GRID_X:
    case GRID_Y:
        // The sheet keeps its steps as floats.
        sheet(kind == GRID_X ? SET_GRID_X : SET_GRID_Y, 0, static_cast<double>(static_cast<float>(value.toDouble())),
              nullptr);
        return;
    default:
        return;
    }
}

void PropertiesWindow::RefusePicture(int row, const QString& path)
{
    // The field goes back to the picture the object still shows.
    if (auto* field = dynamic_cast<FileField*>(EditorAt(row)))
        if (DCtrl* object = RowObject(row))
            field->SetText(object->GetFilename());
    QString text = kNotAPicture.arg(path);
    if (const auto* picture = qobject_cast<const BildCtrl*>(RowObject(row)); picture && !picture->Refusal().isEmpty())
        text = picture->Refusal();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Filename"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void PropertiesWindow::ApplyGroupChannel(int row, int value)
{
    if (!groupingMode)
        return;
    const QTableWidgetItem* item = grid->item(row, COL_CUSTOM);
    if (!item || !item->data(Qt::DisplayRole).isValid())
        return;
    const int channel = item->data(Qt::DisplayRole).toInt();
    const _GroupInfoGui record = GetGroupTemplate();
    const Selection targets = objects;
    for (const QPointer<DCtrl>& o : targets) {
        if (!o)
            continue;
        if (value == 2)
            Orvilla3Test1::AddToGroup(o->GetDevId(), record, channel);
        else if (value == 1)
            Orvilla3Test1::RemoveFromGroup(o->GetDevId(), record, channel);
    }
    for (const QPointer<DCtrl>& o : targets)
        if (auto* device = qobject_cast<DeviceObjectCtrl*>(o.data()))
            device->UpdateGroupButtons();
}
