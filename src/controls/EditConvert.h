#pragma once
// The text converters of the program's number fields, seen from Qt: a value
// shown as text, the user's text read back, and the filter of each typed
// character. The hexadecimal, address and dB converters wrap the toolkit-free
// ones of the engine; the plain number converter formats with a printf
// pattern such as "%g" or "%.1f dB".
//
// A converter is stateless apart from its pattern and is shared by pointer:
// the edit objects own theirs and hand the field a pointer, so a converter
// must outlive the fields that use it.

#include <QChar>
#include <QString>

#include <optional>
#include <string>

// What a text reads as: a number, no value (the empty text of a converter
// that allows it) or an error the field shows instead of committing.
struct EditScan {
    enum Kind { Value, Null, Error };
    Kind kind = Null;
    double value = 0.0;
    static EditScan Of(double v) { return {Value, v}; }
    static EditScan None() { return {Null, 0.0}; }
    static EditScan Bad() { return {Error, 0.0}; }
};

class EditConvert {
public:
    virtual ~EditConvert() = default;
    // The empty text for a Null value (-1e308).
    virtual QString Format(double v) const = 0;
    virtual EditScan Scan(const QString& text) const = 0;
    // The character to insert, or a null QChar to refuse it.
    virtual QChar Filter(QChar c) const { return c; }
    // What the field shows when the text cannot be read.
    virtual QString ErrorText() const { return QStringLiteral("Invalid number"); }
};

// A decimal number formatted with a printf pattern holding one double
// conversion; the text behind the conversion (a unit) may follow the number
// when it is read back. The empty text reads as Null.
class EditConvertDouble : public EditConvert {
public:
    explicit EditConvertDouble(std::string pattern = "%g");
    void SetPattern(std::string pattern);
    const std::string& GetPattern() const { return pattern_; }
    QString Format(double v) const override;
    EditScan Scan(const QString& text) const override;
    // Digits, sign, decimal point (a comma becomes a point), exponent, blank,
    // and the characters of the pattern's unit.
    QChar Filter(QChar c) const override;

private:
    std::string pattern_;
    std::string unit_; // the pattern's text behind the conversion, trimmed
};

class EditConvertHex : public EditConvert {
public:
    QString Format(double v) const override;
    EditScan Scan(const QString& text) const override;
    QChar Filter(QChar c) const override;
    QString ErrorText() const override { return QStringLiteral("Invalid hexadecimal number"); }
};

// An IPv4 address held in the value's low 32 bits, the first part highest.
class EditConvertIP : public EditConvert {
public:
    QString Format(double v) const override;
    EditScan Scan(const QString& text) const override;
    QChar Filter(QChar c) const override;
    QString ErrorText() const override { return QStringLiteral("Invalid IP address"); }
};

// A linear factor shown in dB; typed characters are not filtered.
class EditConvertdBf : public EditConvert {
public:
    QString Format(double v) const override;
    EditScan Scan(const QString& text) const override;
};

class EditConvertdBs_48k : public EditConvert {
public:
    QString Format(double v) const override;
    EditScan Scan(const QString& text) const override;
};

class EditConvertdBs_96k : public EditConvert {
public:
    QString Format(double v) const override;
    EditScan Scan(const QString& text) const override;
};
