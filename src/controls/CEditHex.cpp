#include "controls/CEditHex.h"
#include "controls/FieldWheel.h"
#include "controls/MyEditString.h"

#include "controls/engine/ValueConverters.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace {

std::string HexFormat(std::int64_t v)
{
    return ConvertHex::Format(static_cast<int>(static_cast<std::uint32_t>(v)));
}

std::optional<std::int64_t> HexScan(std::string_view text)
{
    std::optional<int> v = ConvertHex::Scan(text);
    if (!v)
        return std::nullopt;
    return static_cast<std::int64_t>(*v);
}

} // namespace

// Applies the view's character filter to every character that reaches the
// field (typed or pasted): one refused character refuses the input, the
// others are replaced by what the filter makes of them.
class CEditHex::FilterValidator : public QValidator {
public:
    FilterValidator(char (*filter)(char), QObject* parent) : QValidator(parent), filter(filter) {}
    char (*filter)(char);

    State validate(QString& input, int&) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            QChar& ch = input[i];
            if (ch.unicode() > 127)
                return Invalid;
            // The hexadecimal view writes negative values with a sign, which
            // the user cannot type but must be able to edit around.
            if (i == 0 && ch == u'-' && filter == &ConvertHex::Filter)
                continue;
            char c = filter(static_cast<char>(ch.unicode()));
            if (!c)
                return Invalid;
            ch = QChar(c);
        }
        return Acceptable;
    }
};

const CEditHex::View* CEditHex::ViewFor(int unit)
{
    static const View dez{&ConvertDez::Format, &ConvertDez::Scan, &ConvertDez::Filter};
    static const View hex{&HexFormat, &HexScan, &ConvertHex::Filter};
    static const View bin{&ConvertBin::Format, &ConvertBin::Scan, &ConvertBin::Filter};
    switch (unit) {
    case UnitInt:
        return &dez;
    case UnitHex:
        return &hex;
    case UnitBin:
        return &bin;
    default:
        return nullptr;
    }
}

CEditHex::CEditHex(QWidget* parent) : QLineEdit(parent)
{
    unitList = new QComboBox(this);
    KeepWheelForFocus(*unitList);
    unitList->addItem("int", UnitInt);
    unitList->addItem("hex", UnitHex);
    unitList->addItem("bin", UnitBin);
    unitList->setCurrentIndex(UnitBin);
    unitList->setFocusPolicy(Qt::NoFocus);
    unitList->setCursor(Qt::ArrowCursor);
    setTextMargins(0, 0, UnitListWidth, 0);
    connect(unitList, &QComboBox::activated, this, [this](int) { ApplyUnit(); });
    view = ViewFor(UnitBin);
    filterValidator = new FilterValidator(view->filter, this);
    setValidator(filterValidator);
    PlaceUnitList();
    SetData(0);
}

CEditHex::~CEditHex() = default;

int CEditHex::SetUnit(int u)
{
    if (u > 2)
        return -1;
    if (u < 0) {
        unitList->setCurrentIndex(-1);
        return 0;
    }
    unitList->setCurrentIndex(u);
    ApplyUnit();
    return 0;
}

int CEditHex::GetUnit() const
{
    return unitList->currentIndex();
}

void CEditHex::ApplyUnit()
{
    // The number survives a change of base even when the text was being
    // edited; unreadable text falls back to the last good value.
    std::int64_t v = GetData().value_or(value);
    if (const View* next = ViewFor(unitList->currentIndex())) {
        view = next;
        filterValidator->filter = view->filter;
        update();
    }
    SetData(v);
}

void CEditHex::SetFont(const QFont& font)
{
    setFont(font);
}

void CEditHex::SetData(std::int64_t v)
{
    value = v;
    setText(QString::fromStdString(view->format(v)));
}

std::optional<std::int64_t> CEditHex::GetData() const
{
    return view->scan(text().toStdString());
}

void CEditHex::keyPressEvent(QKeyEvent* e)
{
    // Enter commits: the field is left, which reports a changed value to the
    // owner through WhenLostFocus.
    PassFocusOnEnter(*this, *e);
    QLineEdit::keyPressEvent(e);
}

void CEditHex::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Only a new number is reported: leaving the field, or typing the number
    // it showed, writes nothing back.
    const std::optional<std::int64_t> v = GetData();
    const bool changed = v && *v != value;
    SetData(v.value_or(value));
    if (changed && WhenLostFocus)
        WhenLostFocus();
}

void CEditHex::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    PlaceUnitList();
}

void CEditHex::PlaceUnitList()
{
    unitList->setGeometry(width() - UnitListWidth, 0, UnitListWidth, height());
}
