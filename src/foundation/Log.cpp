#include "foundation/Log.h"

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

std::atomic<int> LogLevel{LOG_WARNING};
std::atomic<int> g_DebugLevel{LOG_NONE};

namespace {

// The sink with the number of its calls under way: a sink that is replaced is
// waited for, so whoever replaces it may free what it writes to.
struct SinkSlot {
    LogSink fn;
    int running = 0;
};

struct SinkState {
    std::mutex lock;
    std::condition_variable idle;
    std::shared_ptr<SinkSlot> slot;
};

SinkState& State()
{
    static SinkState s;
    return s;
}

void Emit(std::string_view line)
{
    SinkState& s = State();
    std::shared_ptr<SinkSlot> slot;
    {
        std::lock_guard<std::mutex> g(s.lock);
        slot = s.slot;
        if (slot)
            ++slot->running;
    }
    if (slot) {
        struct Done {
            SinkState& s;
            SinkSlot& slot;
            ~Done()
            {
                std::lock_guard<std::mutex> g(s.lock);
                if (--slot.running == 0)
                    s.idle.notify_all();
            }
        } done{s, *slot};
        slot->fn(line);
        return;
    }
    // Lines may come from any thread: one fwrite per line keeps them whole.
    std::string out(line);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
}

} // namespace

const char* LogLevelName(int level)
{
    static const char* const names[] = {"None", "EMERGE", "Alert", "Critical",
                                        "Warning", "Note", "Info", "Debug"};
    if (level < 0 || level > 7)
        return "";
    return names[level];
}

void LogAt(int level, std::string_view line)
{
    if (LogLevel.load(std::memory_order_relaxed) >= level)
        Emit(line);
}

void DebugLogAt(int level, std::string_view line)
{
    if (g_DebugLevel.load(std::memory_order_relaxed) >= level)
        Emit(line);
}

void LogAlways(std::string_view line)
{
    Emit(line);
}

void SetLogSink(LogSink sink)
{
    std::shared_ptr<SinkSlot> p;
    if (sink)
        p = std::make_shared<SinkSlot>(SinkSlot{std::move(sink), 0});
    SinkState& s = State();
    std::unique_lock<std::mutex> g(s.lock);
    std::shared_ptr<SinkSlot> old = std::exchange(s.slot, std::move(p));
    // Calls of the old sink that began before the exchange end before this
    // returns; none begins after it. (A sink must not set the sink itself.)
    if (old)
        s.idle.wait(g, [&] { return old->running == 0; });
}
