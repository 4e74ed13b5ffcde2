#pragma once
// The GUI-thread service of a Qt application: posted work is a queued
// invocation on the application object, time callbacks are QTimers.

#include "foundation/GuiThread.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <mutex>

class QtGuiThread : public QObject, public GuiThreadService {
    Q_OBJECT
public:
    // Create on the GUI thread after the QApplication; installs itself.
    QtGuiThread();
    ~QtGuiThread() override;

    bool IsGuiThread() const override;
    void Post(std::function<void()> fn) override;
    void SetTimeCallback(int ms, std::function<void()> fn, const void* id) override;
    void KillTimeCallback(const void* id) override;
    void KillAllTimeCallbacks() override;

private:
    void StartTimer(int ms, std::function<void()> fn, const void* id);

    std::map<const void*, QTimer*> timers_; // GUI thread only
};
