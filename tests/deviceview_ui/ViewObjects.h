#pragma once
// Small concrete device-view objects for the tests: a box with a name, and a
// box that owns a caption placed on its top edge, as the view's objects with
// name tags do.

#include "deviceview/ui/DCtrl.h"
#include "deviceview/ui/DParentCtrl.h"

#include <QApplication>
#include <QMouseEvent>

#include <memory>

class TestBox : public DCtrl {
public:
    explicit TestBox(LogicalRect r, bool canResize = false) : DCtrl(-1)
    {
        movable = true;
        selectable = true;
        resizable = canResize;
        logicalRect = r;
        RegisterCommonProperties();
        UpdateRect();
    }
    std::string GetTypeKeyword() const override { return "TestBox"; }
    QString GetCtrlName() const override { return name; }
    void OnCanvasModeChanged(int mode) override { modes.push_back(mode); }

    QString name;
    std::vector<int> modes;
};

// Owns a caption 0.2 m high that sits on its top edge and follows it.
class CaptionedBox : public TestBox {
public:
    explicit CaptionedBox(LogicalRect r) : TestBox(r)
    {
        caption = std::make_unique<TestBox>(LogicalRect{0, r.Width(), 0, 0.2f});
        caption->movable = false;
        caption->selectable = false;
        caption->SetFollower(true);
    }
    void OnAdded() override
    {
        if (auto* canvas = Canvas(); canvas && caption->parentWidget() != canvas)
            canvas->Add(*caption);
        Updated();
    }
    void Updated() override
    {
        if (caption)
            caption->SetPos(QPointF(logicalRect.left, logicalRect.top - caption->logicalRect.Height()));
    }

    std::unique_ptr<TestBox> caption;
};

namespace viewtest {

// Mouse events with key modifiers, which QTest's moves cannot carry.
inline void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
                  Qt::KeyboardModifiers mods = {})
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

// A left-button drag from a to b on w.
inline void Drag(QWidget* w, QPoint a, QPoint b, Qt::KeyboardModifiers mods = {})
{
    Mouse(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, mods);
    Mouse(w, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, mods);
    Mouse(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, mods);
}

} // namespace viewtest
