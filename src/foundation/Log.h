#pragma once
// The program's logger.
//
// One line per event, beginning with the class and method name and a colon.
// Two process-wide levels gate the lines, both numbered 0 "None" .. 7 "Debug":
// `LogLevel` gates the application's lines, `g_DebugLevel` only the lines of
// block copy and paste. A line logged "whatever the level" uses LogAlways.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

enum LogLevelValue : int {
    LOG_NONE = 0,
    LOG_EMERGE = 1,
    LOG_ALERT = 2,
    LOG_CRITICAL = 3,
    LOG_WARNING = 4,
    LOG_NOTE = 5,
    LOG_INFO = 6,
    LOG_DEBUG = 7,
};

extern std::atomic<int> LogLevel;
extern std::atomic<int> g_DebugLevel;

// The level's name as the settings show it ("None", "EMERGE", ... "Debug").
const char* LogLevelName(int level);

// Writes the line when LogLevel >= level.
void LogAt(int level, std::string_view line);
// Writes the line when g_DebugLevel >= level.
void DebugLogAt(int level, std::string_view line);
// Writes the line whatever the level.
void LogAlways(std::string_view line);

// Where lines go. The default sink appends to stderr; the application points it
// at its log file and tests capture it. The sink is called outside any lock of
// the logger's callers, with one whole line (no trailing line end). When
// SetLogSink returns, the sink it replaced is no longer running and is not
// called again.
using LogSink = std::function<void(std::string_view line)>;
void SetLogSink(LogSink sink);
