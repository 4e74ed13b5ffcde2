#include "deviceview/ui/DeviceSettingsC.h"

#include "foundation/Translate.h"
#include "foundation/ui/HeadingWidths.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString T(const char* text)
{
    return QString::fromStdString(Tr(text));
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The kinds in the order of the drop list; position 0 stands for every text
// that is not one of the other three.
const char* const kControlTypes[] = {CustomDeviceData::T_UNKNOWN, CustomDeviceData::T_SELFPOWERED,
                                     CustomDeviceData::T_AMP, CustomDeviceData::T_CONTROLLER};

constexpr double kMinMetres = 0.01;
constexpr double kMaxMetres = 10.0;
constexpr int kDecimals = 4;

double Shown(double v)
{
    const double clamped = std::clamp(v, kMinMetres, kMaxMetres);
    const double scale = std::pow(10.0, kDecimals);
    return std::round(clamped * scale) / scale;
}

} // namespace

DeviceSettingsC::DeviceSettingsC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(T("Device Settings"));
    grid = new QTableWidget(0, 2, this);
    grid->setObjectName("grid");
    grid->setHorizontalHeaderLabels({T("Property"), T("Value")});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 180);
    FitSectionsToHeadings(*grid->horizontalHeader());
    grid->setSelectionMode(QAbstractItemView::NoSelection);

    auto* buttons = new QDialogButtonBox(this);
    ok = buttons->addButton(T("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    cancel = buttons->addButton(T("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });

    auto* box = new QVBoxLayout(this);
    box->addWidget(grid);
    box->addWidget(buttons);
    resize(460, 330);
}

QDoubleSpinBox* DeviceSettingsC::NumberEdit(int row) const
{
    return qobject_cast<QDoubleSpinBox*>(grid->cellWidget(row, 1));
}

QComboBox* DeviceSettingsC::ControlTypeList() const
{
    return qobject_cast<QComboBox*>(grid->cellWidget(ROW_CONTROLTYPE, 1));
}

QLineEdit* DeviceSettingsC::TextEdit(int row) const
{
    QWidget* w = grid->cellWidget(row, 1);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit;
    return w ? w->findChild<QLineEdit*>() : nullptr;
}

QToolButton* DeviceSettingsC::BrowseButton() const
{
    QWidget* w = grid->cellWidget(ROW_IMAGE, 1);
    return w ? w->findChild<QToolButton*>() : nullptr;
}

DeviceSettings::DeviceSettings(QWidget* parent) : parent_(parent) {}

DeviceSettings::~DeviceSettings() = default;

int DeviceSettings::ShowDeviceSettings(CustomDeviceData* record)
{
    if (!dialog_)
        dialog_ = std::make_unique<DeviceSettingsC>(parent_);
    if (!record)
        return 0;
    Fill(*record);
    const int result = runner_ ? runner_(*dialog_) : dialog_->exec();
    if (result == 1)
        ReadBack(*record);
    return result;
}

void DeviceSettings::Fill(const CustomDeviceData& record)
{
    QTableWidget* grid = dialog_->grid;
    // Rows and their editors are made anew on every call: nothing of an
    // earlier record may remain.
    grid->clearContents();
    grid->setRowCount(0);
    grid->setRowCount(DeviceSettingsC::ROWS);

    auto property = [grid](int row, const char* text) {
        auto* item = new QTableWidgetItem(T(text));
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, 0, item);
    };
    auto number = [grid, &property](int row, const char* text, double value) {
        property(row, text);
        auto* edit = new QDoubleSpinBox;
        edit->setObjectName(row == DeviceSettingsC::ROW_CX ? "cx" : "cy");
        edit->setRange(kMinMetres, kMaxMetres);
        edit->setDecimals(kDecimals);
        edit->setSingleStep(0.01);
        edit->setValue(value);
        grid->setCellWidget(row, 1, edit);
    };
    auto text = [grid, &property](int row, const char* label, const std::string& value, const char* hint) {
        property(row, label);
        auto* edit = new QLineEdit(Q(value));
        edit->setPlaceholderText(T(hint));
        edit->setFrame(false);
        grid->setCellWidget(row, 1, edit);
    };

    number(DeviceSettingsC::ROW_CX, "LogicDimension x (meter)", record.LogicDimension.cx);
    number(DeviceSettingsC::ROW_CY, "LogicDimension y (meter)", record.LogicDimension.cy);
    shownCx_ = Shown(record.LogicDimension.cx);
    shownCy_ = Shown(record.LogicDimension.cy);

    property(DeviceSettingsC::ROW_CONTROLTYPE, "ControlType");
    auto* kinds = new QComboBox;
    kinds->setObjectName("ControlType");
    int position = 0;
    for (int i = 0; i < 4; ++i) {
        kinds->addItem(QString::fromLatin1(kControlTypes[i]), i);
        if (i > 0 && record.ControlType == kControlTypes[i])
            position = i;
    }
    kinds->setCurrentIndex(position);
    grid->setCellWidget(DeviceSettingsC::ROW_CONTROLTYPE, 1, kinds);

    property(DeviceSettingsC::ROW_IMAGE, "Image");
    auto* file = new QWidget;
    auto* fileEdit = new QLineEdit(Q(record.ImageName), file);
    fileEdit->setObjectName("ImageName");
    fileEdit->setFrame(false);
    auto* browse = new QToolButton(file);
    browse->setObjectName("browse");
    browse->setText("...");
    auto* row = new QHBoxLayout(file);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(fileEdit, 1);
    row->addWidget(browse);
    QObject::connect(browse, &QToolButton::clicked, file, [this, fileEdit] {
        const QString chosen = chooser_ ? chooser_(dialog_.get(), fileEdit->text())
                                        : QFileDialog::getOpenFileName(dialog_.get(), T("Image"), fileEdit->text(),
                                                                       T("Images (*.png *.jpg *.jpeg *.bmp)"));
        if (!chosen.isEmpty())
            fileEdit->setText(chosen);
    });
    grid->setCellWidget(DeviceSettingsC::ROW_IMAGE, 1, file);

    text(DeviceSettingsC::ROW_SPEAKERTYP, "SpeakerTyp", record.SpeakerTyp, "(e.g. Top,Sub)");
    text(DeviceSettingsC::ROW_CATEGORY, "Category ", record.Category, "(e.g. LineArray,StageMonitors)");
    text(DeviceSettingsC::ROW_SERIES, "Series ", record.Series, "e.g. SerieA SerieB");
    text(DeviceSettingsC::ROW_MANUFACTURER, "ManufacturerName", record.ManufacturerName,
         "Name of Manufacturer or Brand");
}

void DeviceSettings::ReadBack(CustomDeviceData& record) const
{
    const DeviceSettingsC& d = *dialog_;
    // The edits show four decimals within 0.01 .. 10 m; a value the user left
    // as shown keeps its exact stored value when that lies in range, so
    // confirming unchanged rows changes nothing.
    auto take = [](double shown, double edited, double& field) {
        const bool inRange = field >= kMinMetres && field <= kMaxMetres;
        if (std::fabs(edited - shown) > 0.5e-4 || !inRange)
            field = edited;
    };
    if (QDoubleSpinBox* cx = d.NumberEdit(DeviceSettingsC::ROW_CX))
        take(shownCx_, cx->value(), record.LogicDimension.cx);
    if (QDoubleSpinBox* cy = d.NumberEdit(DeviceSettingsC::ROW_CY))
        take(shownCy_, cy->value(), record.LogicDimension.cy);
    if (QComboBox* kinds = d.ControlTypeList()) {
        const int position = std::clamp(kinds->currentIndex(), 0, 3);
        record.ControlType = kControlTypes[position];
    }
    auto read = [&d](int row, std::string& field) {
        if (QLineEdit* edit = d.TextEdit(row))
            field = edit->text().toStdString();
    };
    read(DeviceSettingsC::ROW_IMAGE, record.ImageName);
    read(DeviceSettingsC::ROW_SPEAKERTYP, record.SpeakerTyp);
    read(DeviceSettingsC::ROW_CATEGORY, record.Category);
    read(DeviceSettingsC::ROW_SERIES, record.Series);
    read(DeviceSettingsC::ROW_MANUFACTURER, record.ManufacturerName);
}
