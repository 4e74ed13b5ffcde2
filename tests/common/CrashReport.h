#pragma once
// A test binary that dies of a signal says where: the signal and the call
// stack go to standard error before the default action ends the process, so
// a crash seen once in a loaded run can be read from the log afterwards.

#include <execinfo.h>
#include <initializer_list>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace crashreport {

inline void Write(const char* text)
{
    const ssize_t n = ::write(STDERR_FILENO, text, strlen(text));
    (void)n;
}

inline void OnFatalSignal(int sig)
{
    Write("\n*** fatal signal ");
    Write(strsignal(sig));
    Write(", call stack:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The default action next: the exit status and a core as without this.
    signal(sig, SIG_DFL);
    raise(sig);
}

inline void Install()
{
    // The first call loads the unwinder, which allocates: done here, not in
    // the handler.
    void* warm[1];
    backtrace(warm, 1);
    // Room of its own, so a stack overflow is reported too.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction sa {};
        sa.sa_handler = OnFatalSignal;
        sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

} // namespace crashreport
