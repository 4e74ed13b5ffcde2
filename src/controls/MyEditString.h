#pragma once
// The program's one-line text field. Enter hands the keyboard focus to the
// parent, so the field loses it and its owner takes the text then; losing the
// focus, however it happens, runs WhenLostFocus after the field's own
// handling. The field's look comes from an EditFieldStyle. GUI thread only.

#include "controls/EditFieldStyle.h"

#include <QLineEdit>

#include <functional>

class MyEditString : public QLineEdit {
    Q_OBJECT
public:
    explicit MyEditString(QWidget* parent = nullptr);

    std::function<void()> WhenLostFocus;

    void SetStyle(const EditFieldStyle& style);
    const EditFieldStyle& GetStyle() const { return style_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    EditFieldStyle style_;
};

// Shared by the program's fields: the state whose edge picture is drawn.
int EditFieldState(const QLineEdit& field);
// Enter or Return: the parent (when there is one) takes the focus, and the
// field always hears that it was left.
bool PassFocusOnEnter(QLineEdit& field, const QKeyEvent& e);
