#include "controls/NStateButton.h"

#include "controls/FieldWheel.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>

NStateButton::NStateButton(QWidget* parent) : QPushButton(parent), text_(this)
{
    text_.setAlignment(Qt::AlignCenter);
    // Labels come from descriptions and devices: never markup.
    text_.setTextFormat(Qt::PlainText);
    text_.setAttribute(Qt::WA_TransparentForMouseEvents, true);
    text_.setFocusPolicy(Qt::NoFocus);
    text_.setGeometry(rect());
    QObject::connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

NStateButton::~NStateButton() = default;

void NStateButton::AddState(const QVariant& key, const QString& label, const QImage& image)
{
    states_.push_back({key, label, image});
    if (states_.size() == 1)
        index_ = 0;
    SetIndex(index_);
}

void NStateButton::ClearStates()
{
    states_.clear();
    SetIndex(-1);
}

void NStateButton::SetIndex(int index)
{
    if (states_.empty()) {
        text_.clear();
        index_ = -1;
        return;
    }
    index_ = std::clamp(index, 0, GetCount() - 1);
    const State& s = states_[static_cast<size_t>(index_)];
    // A state without picture shows none: keeping the previous state's
    // picture would show a state that is not the one selected.
    if (!s.image.isNull() && !s.image.size().isEmpty()) {
        setIcon(QIcon(QPixmap::fromImage(s.image)));
        setIconSize(s.image.size());
        hasImage_ = true;
    } else if (hasImage_) {
        setIcon(QIcon());
        hasImage_ = false;
    }
    text_.setText(s.label);
    update();
}

void NStateButton::SetData(const QVariant& value)
{
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].key == value) {
            SetIndex(static_cast<int>(i));
            return;
        }
}

QVariant NStateButton::GetData() const
{
    if (index_ < 0 || index_ >= GetCount())
        return {};
    return states_[static_cast<size_t>(index_)].key;
}

void NStateButton::Next()
{
    if (states_.empty())
        return;
    SetIndex(index_ + 1 >= GetCount() ? 0 : index_ + 1);
}

void NStateButton::Previous()
{
    if (states_.empty())
        return;
    SetIndex(index_ - 1 < 0 ? GetCount() - 1 : index_ - 1);
}

void NStateButton::OnClicked()
{
    // The keyboard push of a read-only button ends here too.
    if (!editable_)
        return;
    Next();
    if (WhenAction)
        WhenAction();
}

void NStateButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    // A read-only button is not pushed at all: no pressed look, no click.
    if (!editable_) {
        e->accept();
        return;
    }
    QPushButton::mousePressEvent(e);
}

void NStateButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (!editable_) {
        e->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(e);
}

void NStateButton::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
    int step = 0;
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            step = -1;
            break;
        case Qt::Key_Up:
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Minus:
            step = keypad ? -1 : 0;
            break;
        case Qt::Key_Plus:
            step = keypad ? 1 : 0;
            break;
        default:
            break;
        }
    }
    if (step == 0) {
        // The push keys of a read-only button change nothing either.
        if (!editable_ && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            e->accept();
            return;
        }
        QPushButton::keyPressEvent(e);
        return;
    }
    e->accept();
    if (!editable_)
        return;
    if (step > 0)
        Next();
    else
        Previous();
}

void NStateButton::wheelEvent(QWheelEvent* e)
{
    if (!FieldTakesWheel(*this, *e))
        return;
    e->accept();
    if (!editable_)
        return;
    if (e->angleDelta().y() > 0)
        Next();
    else
        Previous();
}

void NStateButton::resizeEvent(QResizeEvent* e)
{
    QPushButton::resizeEvent(e);
    text_.setGeometry(rect());
}
