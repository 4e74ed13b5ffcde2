#pragma once
// The transport's error lines.
//
// Every logging object of the transport carries a mask; a line is written only
// when the object's mask AND the process-wide mask has ErrorBit set. Pools,
// connectors and records carry 0, connections the default 246, so by default
// only connections write. A line reads, byte for byte:
//
//   "%6d -[ERR] " running number, "%30s: [%s]" method and "file:line:",
//   ": \n\t\t\t", the message with its detail, "\n\r\n".

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class IOCPLogMask {
public:
    static constexpr uint32_t Default = 246;
    static constexpr uint32_t ErrorBit = 0x20;

    constexpr IOCPLogMask() = default;
    constexpr explicit IOCPLogMask(uint32_t m) : mask(m) {}

    bool WritesErrors() const;

    // Writes an error line for `method` (such as "Connection::OnError") when
    // the masks allow it. The source position is the caller's.
    // (The position comes from the compilers' built-ins rather than
    // std::source_location, which not every supported compiler provides.)
    void Error(std::string_view method, std::string_view message, const char* file = __builtin_FILE(),
               unsigned line = __builtin_LINE()) const;

    // The line exactly as written, for a given running number.
    static std::string FormatErrorLine(int number, std::string_view method, std::string_view file, unsigned line,
                                       std::string_view message);

    // The mask combined with every object's mask; all bits set by default.
    static std::atomic<uint32_t> Global;
    // The running number of the next line (shared by all threads).
    static std::atomic<int> NextNumber;

    uint32_t mask = Default;
};
