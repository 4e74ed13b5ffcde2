#pragma once
// A push button standing for one value out of a short list of states: each
// state has a key (the value the button stands for while it is shown), a
// label shown centred on the face and an optional picture. A click steps to
// the next state, wrapping, and fires WhenAction once; arrows, the keypad's
// plus and minus and the wheel step without firing, so a user can look
// through the states without sending each one.
//
// Editability is the button's own flag, not the widget's enabled state: a
// read-only button still takes the focus and swallows its keys (so they do
// not travel to the screen) but never changes its state.

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include <functional>
#include <vector>

class NStateButton : public QPushButton {
public:
    explicit NStateButton(QWidget* parent = nullptr);
    ~NStateButton() override;

    void AddState(const QVariant& key, const QString& label, const QImage& image);
    void AddStateLabel(const QVariant& key, const QString& label) { AddState(key, label, QImage()); }
    void ClearStates();

    // Shows the state at index, clamped into the list; an empty list shows nothing.
    void SetIndex(int index);
    int GetIndex() const { return index_; }
    int GetCount() const { return static_cast<int>(states_.size()); }
    // Shows the first state whose key is value; a value that is no key changes nothing.
    void SetData(const QVariant& value);
    // The key of the shown state; an invalid QVariant when none is shown.
    QVariant GetData() const;

    void SetEditable(bool on) { editable_ = on; }
    bool IsEditable() const { return editable_; }

    // The shown label (for tests and screenshots).
    QString GetText() const { return text_.text(); }
    bool HasImage() const { return hasImage_; }

    // Fired only when a user click stepped the button.
    std::function<void()> WhenAction;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct State {
        QVariant key;
        QString label;
        QImage image;
    };
    void Next();
    void Previous();
    void OnClicked();

    std::vector<State> states_;
    int index_ = -1;
    bool editable_ = true;
    bool hasImage_ = false;
    QLabel text_;
};

// The control of the n-state button object.
class MyNStateButton : public NStateButton {
public:
    using NStateButton::NStateButton;
};

// The control of the two-by-two multiplexer object.
class My2NStateButton : public NStateButton {
public:
    using NStateButton::NStateButton;
};
