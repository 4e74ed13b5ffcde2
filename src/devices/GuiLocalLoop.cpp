#include "devices/GuiLocalLoop.h"

#include "foundation/GuiThread.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex g_loopLock;
GuiLocalLoop g_loop;

} // namespace

void SetGuiLocalLoop(GuiLocalLoop loop)
{
    std::lock_guard<std::mutex> g(g_loopLock);
    g_loop = std::move(loop);
}

void RunGuiLocalLoop(int ms)
{
    if (ms <= 0)
        return;
    GuiLocalLoop loop;
    if (IsGuiThread()) {
        std::lock_guard<std::mutex> g(g_loopLock);
        loop = g_loop;
    }
    if (loop)
        loop(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PauseKeepingGuiAlive(int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto now = Clock::now();
        if (now >= end)
            return;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        RunGuiLocalLoop(static_cast<int>(left));
    }
}
