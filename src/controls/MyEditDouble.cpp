#include "controls/MyEditDouble.h"

#include "controls/MyEditString.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QValidator>

#include <algorithm>

// Passes every character the user adds (typed, pasted or dropped) through the
// converter's filter; the text already there, which the converter wrote, is
// not filtered again. One refused character refuses the whole insertion.
class MyEditDouble::FilterValidator : public QValidator {
public:
    FilterValidator(MyEditDouble* field) : QValidator(field), field_(field) {}

    // The text before the change under validation.
    QString before;
    bool bypass = false;

    State validate(QString& input, int&) const override
    {
        if (bypass)
            return Acceptable;
        // The inserted part: what lies between the common head and tail.
        const qsizetype n = input.size(), m = before.size();
        qsizetype head = 0;
        while (head < n && head < m && input[head] == before[head])
            ++head;
        qsizetype tail = 0;
        while (tail < n - head && tail < m - head && input[n - 1 - tail] == before[m - 1 - tail])
            ++tail;
        for (qsizetype i = head; i < n - tail; ++i) {
            const QChar c = field_->convert_->Filter(input[i]);
            if (c.isNull())
                return Invalid;
            input[i] = c;
        }
        return Acceptable;
    }

private:
    MyEditDouble* field_;
};

MyEditDouble::MyEditDouble(QWidget* parent) : QLineEdit(parent)
{
    validator_ = new FilterValidator(this);
    setValidator(validator_);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { validator_->before = t; });
    setAttribute(Qt::WA_Hover, true);
}

MyEditDouble::~MyEditDouble() = default;

void MyEditDouble::MinMax(double min, double max)
{
    min_ = min;
    max_ = max;
}

void MyEditDouble::SetConvert(const EditConvert* convert)
{
    const std::optional<double> v = GetData();
    convert_ = convert ? convert : &own_;
    if (v)
        SetData(v);
    update();
}

void MyEditDouble::SetPattern(const std::string& pattern)
{
    const std::optional<double> v = GetData();
    own_.SetPattern(pattern);
    if (v && convert_ == &own_)
        SetData(v);
}

void MyEditDouble::SetData(std::optional<double> v)
{
    validator_->bypass = true;
    setText(v ? convert_->Format(*v) : QString());
    validator_->bypass = false;
    validator_->before = text();
    ShowError(false);
}

EditScan MyEditDouble::Scan() const
{
    return convert_->Scan(text());
}

std::optional<double> MyEditDouble::GetData() const
{
    const EditScan s = Scan();
    if (s.kind != EditScan::Value)
        return std::nullopt;
    return s.value;
}

void MyEditDouble::SetStyle(const EditFieldStyle& style)
{
    style_ = style;
    setFrame(!style_.HasEdge());
    ApplyEditFieldStyle(*this, style_, error_);
    update();
}

void MyEditDouble::ShowError(bool on)
{
    error_ = on;
    setToolTip(on ? convert_->ErrorText() : QString());
    ApplyEditFieldStyle(*this, style_, on);
}

bool MyEditDouble::Commit()
{
    const EditScan s = Scan();
    if (s.kind == EditScan::Error) {
        ShowError(true);
        return false;
    }
    double v = s.value;
    // No value counts as below every minimum.
    if (s.kind == EditScan::Null || v < min_)
        v = min_;
    else if (v > max_)
        v = max_;
    SetData(v);
    return true;
}

void MyEditDouble::keyPressEvent(QKeyEvent* e)
{
    PassFocusOnEnter(*this, *e);
    QLineEdit::keyPressEvent(e);
}

void MyEditDouble::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    ApplyEditFieldStyle(*this, style_, error_);
}

void MyEditDouble::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    ApplyEditFieldStyle(*this, style_, error_);
    if (e->reason() == Qt::PopupFocusReason)
        return;
    if (!Commit())
        return;
    if (WhenLostFocus)
        WhenLostFocus();
}

void MyEditDouble::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    if (!style_.HasEdge())
        return;
    QPainter p(this);
    PaintEditFieldEdge(p, rect(), style_, EditFieldState(*this));
}
