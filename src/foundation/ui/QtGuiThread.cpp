#include "foundation/ui/QtGuiThread.h"

#include <QCoreApplication>
#include <QThread>

QtGuiThread::QtGuiThread()
{
    InstallGuiThreadService(this);
}

QtGuiThread::~QtGuiThread()
{
    if (GetGuiThreadService() == this)
        InstallGuiThreadService(nullptr);
}

bool QtGuiThread::IsGuiThread() const
{
    return QThread::currentThread() == thread();
}

void QtGuiThread::Post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

void QtGuiThread::SetTimeCallback(int ms, std::function<void()> fn, const void* id)
{
    // Timers belong to the GUI thread; a call from elsewhere is carried over.
    if (!IsGuiThread()) {
        Post([this, ms, fn = std::move(fn), id]() mutable { StartTimer(ms, std::move(fn), id); });
        return;
    }
    StartTimer(ms, std::move(fn), id);
}

void QtGuiThread::StartTimer(int ms, std::function<void()> fn, const void* id)
{
    if (id)
        KillTimeCallback(id);
    auto* t = new QTimer(this);
    t->setSingleShot(ms >= 0);
    t->setInterval(ms < 0 ? -ms : ms);
    t->setTimerType(Qt::PreciseTimer);
    connect(t, &QTimer::timeout, this, [this, t, fn = std::move(fn), id, once = ms >= 0] {
        if (once) {
            if (id) {
                auto it = timers_.find(id);
                if (it != timers_.end() && it->second == t)
                    timers_.erase(it);
            }
            t->deleteLater();
        }
        fn();
    });
    if (id)
        timers_[id] = t;
    t->start();
}

void QtGuiThread::KillAllTimeCallbacks()
{
    if (!IsGuiThread()) {
        Post([this] { KillAllTimeCallbacks(); });
        return;
    }
    for (auto& [id, timer] : timers_) {
        timer->stop();
        timer->deleteLater();
    }
    timers_.clear();
}

void QtGuiThread::KillTimeCallback(const void* id)
{
    if (!IsGuiThread()) {
        Post([this, id] { KillTimeCallback(id); });
        return;
    }
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}
