#pragma once
// The program's number field: a double in a range, shown and read through a
// converter (a printf pattern, or the hexadecimal, address or dB converters
// of EditConvert.h).
//
// Typed and pasted characters pass the converter's filter. When the field
// loses the focus (Enter hands it to the parent) the text is read back: a text
// the converter cannot read is refused: the field keeps it, shows the error
// and WhenLostFocus does not run, so nothing is committed. Otherwise the
// value is clamped into the range (the empty text, no value, counts as below
// the minimum), shown in the converter's form, and WhenLostFocus runs.
// GUI thread only.

#include "controls/EditConvert.h"
#include "controls/EditFieldStyle.h"

#include <QLineEdit>

#include <functional>
#include <optional>

class MyEditDouble : public QLineEdit {
    Q_OBJECT
public:
    static constexpr double DefaultMin = -1e307;
    static constexpr double DefaultMax = 1e307;

    explicit MyEditDouble(QWidget* parent = nullptr);
    ~MyEditDouble() override;

    std::function<void()> WhenLostFocus;

    void MinMax(double min, double max);
    void SetMin(double min) { min_ = min; }
    void SetMax(double max) { max_ = max; }
    double GetMin() const { return min_; }
    double GetMax() const { return max_; }

    // Null puts back the field's own number converter ("%g" unless SetPattern
    // changed it). The converter must outlive the field's use of it.
    void SetConvert(const EditConvert* convert);
    const EditConvert& GetConvert() const { return *convert_; }
    // The pattern of the field's own number converter.
    void SetPattern(const std::string& pattern);

    // Shows the value in the converter's form; no value shows the empty text.
    // Clears a shown error.
    void SetData(std::optional<double> v);
    // The text read back: a number, no value (empty text) or an error.
    EditScan Scan() const;
    // The number the text holds; none for the empty text and for an error.
    std::optional<double> GetData() const;

    // Whether the field shows a text it could not read.
    bool HasError() const { return error_; }

    void SetStyle(const EditFieldStyle& style);
    const EditFieldStyle& GetStyle() const { return style_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Takes the text: true when it was read (and clamped and shown).
    bool Commit();

private:
    class FilterValidator;
    void ShowError(bool on);

    double min_ = DefaultMin;
    double max_ = DefaultMax;
    EditConvertDouble own_;
    const EditConvert* convert_ = &own_;
    FilterValidator* validator_ = nullptr;
    EditFieldStyle style_;
    bool error_ = false;
};
