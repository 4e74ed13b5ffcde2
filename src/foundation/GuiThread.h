#pragma once
// The GUI-thread service.
//
// Widgets are touched only on the GUI thread. Code on transport, timer and
// worker threads hands GUI work over with PostToGui; time callbacks run on the
// GUI thread. The Qt application installs the real service (queued invocation
// and QTimer); tests install a ManualGuiPump and step it themselves. Without an
// installed service, posted work is dropped and IsGuiThread() is false.

#include <chrono>
#include <functional>
#include <memory>

class GuiThreadService {
public:
    virtual ~GuiThreadService() = default;
    virtual bool IsGuiThread() const = 0;
    // Queued: never runs inside the caller, also when called on the GUI thread.
    virtual void Post(std::function<void()> fn) = 0;
    // ms >= 0: once after ms; ms < 0: every |ms| until killed. A new callback
    // with the same id replaces the old one. id nullptr: cannot be killed.
    virtual void SetTimeCallback(int ms, std::function<void()> fn, const void* id) = 0;
    virtual void KillTimeCallback(const void* id) = 0;
    // Every callback that can be killed goes: the process is about to end
    // and nothing left of the program is to run again.
    virtual void KillAllTimeCallbacks() = 0;
};

// Installs the service for the process (nullptr removes it). The caller keeps
// ownership and removes it before destroying it.
void InstallGuiThreadService(GuiThreadService* service);
GuiThreadService* GetGuiThreadService();

bool IsGuiThread();
void PostToGui(std::function<void()> fn);
void SetTimeCallback(int ms, std::function<void()> fn, const void* id = nullptr);
void KillTimeCallback(const void* id);
void KillAllTimeCallbacks();

// The owner of the steps that worker jobs hand to the GUI thread and wait
// for, and of its own posted work and time callbacks: a window or program
// object whose steps must not run once it is gone. Close (on the GUI thread,
// at the latest when the owner is destroyed) drops its steps that have not
// started and releases their waiters at once, kills its time callbacks and
// drops its posted work; what it is handed afterwards never runs.
class GuiStepOwner {
public:
    GuiStepOwner();
    ~GuiStepOwner();
    GuiStepOwner(const GuiStepOwner&) = delete;
    GuiStepOwner& operator=(const GuiStepOwner&) = delete;
    void Close();
    bool IsClosed() const;

    // As PostToGui and SetTimeCallback, but ended with the owner. id must
    // not be null: it is how Close finds the callback.
    void Post(std::function<void()> fn);
    void SetTimeCallback(int ms, std::function<void()> fn, const void* id);

    struct State;

private:
    friend bool RunOnGuiAndWait(std::function<void()>, const GuiStepOwner*, std::chrono::milliseconds);
    std::shared_ptr<State> state_;
};

// How long the GUI thread is given to start a step handed to it.
inline constexpr std::chrono::milliseconds kGuiStepStartWait{30000};

// Runs step on the GUI thread and waits until it has run to its end, however
// long that takes (a step may show a box that waits for the user). Directly
// when the caller is the GUI thread, or when no GUI-thread service is
// installed (there is no other thread to hand it to). A step that has not
// started within startWait, whose owner has closed, or that the service
// discards unrun is dropped: it never runs afterwards, so it may safely refer
// to the caller's locals. Returns whether the step ran. Tests shorten startWait.
bool RunOnGuiAndWait(std::function<void()> step, const GuiStepOwner* owner = nullptr,
                     std::chrono::milliseconds startWait = kGuiStepStartWait);
