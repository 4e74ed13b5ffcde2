#include "foundation/IOCPLogMask.h"

#include "foundation/Log.h"

#include <cstdio>

std::atomic<uint32_t> IOCPLogMask::Global{0xFFFFFFFFu};
std::atomic<int> IOCPLogMask::NextNumber{0};

bool IOCPLogMask::WritesErrors() const
{
    return (mask & Global.load(std::memory_order_relaxed) & ErrorBit) != 0;
}

std::string IOCPLogMask::FormatErrorLine(int number, std::string_view method, std::string_view file, unsigned line,
                                         std::string_view message)
{
    char head[32];
    std::snprintf(head, sizeof head, "%6d -[ERR] ", number);
    // "%30s": right-aligned in 30 columns, never cut.
    std::string where(method.size() < 30 ? 30 - method.size() : 0, ' ');
    where += method;
    where += ": [";
    where += file;
    where += ":" + std::to_string(line) + ":]";

    std::string out = head;
    out += where;
    out += ": \n\t\t\t";
    out += message;
    out += "\n\r\n";
    return out;
}

void IOCPLogMask::Error(std::string_view method, std::string_view message, const char* file, unsigned line) const
{
    if (!WritesErrors())
        return;
    const int number = NextNumber.fetch_add(1, std::memory_order_relaxed);
    // The line carries its own line ends; the sink receives it whole.
    LogAlways(FormatErrorLine(number, method, file, line, message));
}
