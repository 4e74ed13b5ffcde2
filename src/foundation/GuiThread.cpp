#include "foundation/GuiThread.h"

#include <atomic>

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
