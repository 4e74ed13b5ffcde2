#include "foundation/GuiThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

namespace {
std::atomic<GuiThreadService*> g_service{nullptr};
}

void InstallGuiThreadService(GuiThreadService* service)
{
    g_service.store(service);
}

GuiThreadService* GetGuiThreadService()
{
    return g_service.load();
}

bool IsGuiThread()
{
    GuiThreadService* s = g_service.load();
    return s && s->IsGuiThread();
}

void PostToGui(std::function<void()> fn)
{
    if (GuiThreadService* s = g_service.load())
        s->Post(std::move(fn));
}

void SetTimeCallback(int ms, std::function<void()> fn, const void* id)
{
    if (GuiThreadService* s = g_service.load())
        s->SetTimeCallback(ms, std::move(fn), id);
}

void KillTimeCallback(const void* id)
{
    if (GuiThreadService* s = g_service.load())
        s->KillTimeCallback(id);
}

void KillAllTimeCallbacks()
{
    if (GuiThreadService* s = g_service.load())
        s->KillAllTimeCallbacks();
}

// The owner's lock and signal serve all its waiters, so closing it wakes each
// of them; a step without an owner gets a state of its own.
struct GuiStepOwner::State {
    std::mutex lock;
    std::condition_variable cv;
    bool closed = false;
    // The ids of the owner's time callbacks, killed when it closes.
    std::set<const void*> timers;
};

GuiStepOwner::GuiStepOwner() : state_(std::make_shared<State>()) {}

GuiStepOwner::~GuiStepOwner()
{
    Close();
}

void GuiStepOwner::Close()
{
    std::set<const void*> timers;
    {
        std::lock_guard<std::mutex> g(state_->lock);
        state_->closed = true;
        timers.swap(state_->timers);
        state_->cv.notify_all();
    }
    for (const void* id : timers)
        KillTimeCallback(id);
}

namespace {

// The owner's work, run unless the owner closed meanwhile: a kill asked for
// off the GUI thread, or a post already queued, reaches the service later
// than the close.
std::function<void()> WhileOpen(const std::shared_ptr<GuiStepOwner::State>& state, std::function<void()> fn)
{
    return [weak = std::weak_ptr<GuiStepOwner::State>(state), fn = std::move(fn)] {
        const auto s = weak.lock();
        if (!s)
            return;
        {
            std::lock_guard<std::mutex> g(s->lock);
            if (s->closed)
                return;
        }
        fn();
    };
}

} // namespace

void GuiStepOwner::Post(std::function<void()> fn)
{
    if (IsClosed())
        return;
    PostToGui(WhileOpen(state_, std::move(fn)));
}

void GuiStepOwner::SetTimeCallback(int ms, std::function<void()> fn, const void* id)
{
    {
        std::lock_guard<std::mutex> g(state_->lock);
        if (state_->closed || !id)
            return;
        state_->timers.insert(id);
    }
    ::SetTimeCallback(ms, WhileOpen(state_, std::move(fn)), id);
}

bool GuiStepOwner::IsClosed() const
{
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->closed;
}

namespace {

enum class StepPhase { Queued, Running, Ran, Dropped };

struct HandedStep {
    std::shared_ptr<GuiStepOwner::State> sync;
    StepPhase phase = StepPhase::Queued;
};

// Held only by the posted job: when the service destroys the job unrun (it
// shuts down, or there is none any more), the waiter learns it at once.
struct DropWhenUnrun {
    std::shared_ptr<HandedStep> step;
    ~DropWhenUnrun()
    {
        std::lock_guard<std::mutex> g(step->sync->lock);
        if (step->phase == StepPhase::Queued) {
            step->phase = StepPhase::Dropped;
            step->sync->cv.notify_all();
        }
    }
};

} // namespace

bool RunOnGuiAndWait(std::function<void()> step, const GuiStepOwner* owner, std::chrono::milliseconds startWait)
{
    if (!GetGuiThreadService() || IsGuiThread()) {
        if (owner && owner->IsClosed())
            return false;
        step();
        return true;
    }
    auto handed = std::make_shared<HandedStep>();
    handed->sync = owner ? owner->state_ : std::make_shared<GuiStepOwner::State>();
    const std::shared_ptr<GuiStepOwner::State> sync = handed->sync;
    auto unrun = std::make_shared<DropWhenUnrun>();
    unrun->step = handed;
    PostToGui([step = std::move(step), unrun] {
        HandedStep& h = *unrun->step;
        {
            std::lock_guard<std::mutex> g(h.sync->lock);
            if (h.phase != StepPhase::Queued)
                return;
            if (h.sync->closed) {
                h.phase = StepPhase::Dropped;
                h.sync->cv.notify_all();
                return;
            }
            h.phase = StepPhase::Running;
        }
        step();
        std::lock_guard<std::mutex> g(h.sync->lock);
        h.phase = StepPhase::Ran;
        h.sync->cv.notify_all();
    });
    unrun.reset();
    const auto deadline = std::chrono::steady_clock::now() + startWait;
    std::unique_lock<std::mutex> l(sync->lock);
    for (;;) {
        switch (handed->phase) {
        case StepPhase::Ran:
            return true;
        case StepPhase::Dropped:
            return false;
        case StepPhase::Running:
            // A started step is waited for to its end: it may use what the caller holds.
            sync->cv.wait(l);
            break;
        case StepPhase::Queued:
            if (sync->closed || std::chrono::steady_clock::now() >= deadline) {
                handed->phase = StepPhase::Dropped;
                return false;
            }
            sync->cv.wait_until(l, deadline);
            break;
        }
    }
}
