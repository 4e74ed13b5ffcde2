#pragma once
// An edit field for an integer that the user views and types in decimal,
// hexadecimal or binary, chosen with a small drop list inside the field's
// right edge. Switching the base keeps the number and rewrites the text.
// Typed characters pass the current view's character filter (refused ones are
// not inserted, a-f are upper-cased in hexadecimal); the views show the low 32
// bits of the value. GUI thread only.

#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QComboBox;

class CEditHex : public QLineEdit {
    Q_OBJECT
public:
    enum Unit { UnitInt = 0, UnitHex = 1, UnitBin = 2 };
    static constexpr int UnitListWidth = 40;

    explicit CEditHex(QWidget* parent = nullptr);
    ~CEditHex() override;

    // Called after the field lost the focus holding a number other than the
    // last one set (its text is then reformatted; a text that cannot be read
    // is put back to the last good value and reported to nobody).
    std::function<void()> WhenLostFocus;

    // -1 above 2; a negative unit selects nothing and keeps the view.
    int SetUnit(int u);
    int GetUnit() const;
    virtual void SetFont(const QFont& font);

    // The value shown in the current view.
    void SetData(std::int64_t v);
    // The value the text holds; none when the current view cannot read it.
    std::optional<std::int64_t> GetData() const;

    QComboBox* UnitList() const { return unitList; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct View {
        std::string (*format)(std::int64_t);
        std::optional<std::int64_t> (*scan)(std::string_view);
        char (*filter)(char);
    };
    class FilterValidator;
    static const View* ViewFor(int unit);
    void ApplyUnit();
    void PlaceUnitList();

    QComboBox* unitList = nullptr;
    FilterValidator* filterValidator = nullptr;
    const View* view = nullptr;
    std::int64_t value = 0; // the last value shown or read
};
