#include "foundation/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

std::atomic<int> LogLevel{LOG_WARNING};
std::atomic<int> g_DebugLevel{LOG_NONE};

namespace {

std::mutex& SinkLock()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<LogSink>& Sink()
{
    static std::shared_ptr<LogSink> sink;
    return sink;
}

void Emit(std::string_view line)
{
    std::shared_ptr<LogSink> sink;
    {
        std::lock_guard<std::mutex> g(SinkLock());
        sink = Sink();
    }
    if (sink && *sink) {
        (*sink)(line);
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
    auto p = sink ? std::make_shared<LogSink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> g(SinkLock());
    Sink() = std::move(p);
}
