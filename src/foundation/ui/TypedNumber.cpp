#include "foundation/ui/TypedNumber.h"

#include "foundation/NumberText.h"

#include <QLocale>
#include <QValidator>

#include <clocale>

namespace TypedNumber {

namespace {

class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override
    {
        if (Scan(text))
            return Acceptable;
        // What typing passes through on the way to a number: a sign, a point,
        // or an exponent still without its digits.
        QString t = Normalised(text).trimmed();
        if (t.isEmpty() || t == "-" || t == "+" || t == "." || t == "-." || t == "+.")
            return Intermediate;
        if (t.endsWith(u'-') || t.endsWith(u'+'))
            t.chop(1);
        if (t.endsWith(u'e') || t.endsWith(u'E')) {
            t.chop(1);
            if (NumberText::Scan(t.toStdString()))
                return Intermediate;
        }
        return Invalid;
    }
};

} // namespace

bool CommaIsDecimalPoint()
{
    const std::lconv* c = std::localeconv();
    return c && c->decimal_point && c->decimal_point[0] == ',';
}

QString Normalised(const QString& typed)
{
    if (!CommaIsDecimalPoint())
        return typed;
    QString t = typed;
    t.replace(u',', u'.');
    return t;
}

std::optional<double> Scan(const QString& typed)
{
    return NumberText::Scan(Normalised(typed).toStdString());
}

QValidator* NewValidator(QObject* parent)
{
    return new NumberValidator(parent);
}

void UseProgramLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace TypedNumber
