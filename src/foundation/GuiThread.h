#pragma once
// The GUI-thread service.
//
// Widgets are touched only on the GUI thread. Code on transport, timer and
// worker threads hands GUI work over with PostToGui; time callbacks run on the
// GUI thread. The Qt application installs the real service (queued invocation
// and QTimer); tests install a ManualGuiPump and step it themselves. Without an
// installed service, posted work is dropped and IsGuiThread() is false.

#include <functional>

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
};

// Installs the service for the process (nullptr removes it). The caller keeps
// ownership and removes it before destroying it.
void InstallGuiThreadService(GuiThreadService* service);
GuiThreadService* GetGuiThreadService();

bool IsGuiThread();
void PostToGui(std::function<void()> fn);
void SetTimeCallback(int ms, std::function<void()> fn, const void* id = nullptr);
void KillTimeCallback(const void* id);
