// A test that hangs says where before the test runner kills it.
//
// A test runner's time-out ends a hung test without a word: no assertion
// fails, the output stops at the test's name, and a deadlock seen once in a
// loaded sanitizer run cannot be read afterwards. This watch notes when each
// test starts; a test still running well before the runner's time-out gets
// every thread's call stack written to standard error (by the debugger where
// the machine has one) and the process is aborted, so the log shows the cause
// and the run goes on sooner.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long one test may run before its stacks are written: below the test
// runner's time-out for each build (300 s, and 1,200 s for a sanitizer's
// build, whose run sets its wait factor).
int HangSeconds()
{
    if (const char* env = std::getenv("VELTANO_TEST_HANG_SECONDS"))
        if (int s = std::atoi(env); s > 0)
            return s;
    double factor = 1.0;
    if (const char* env = std::getenv("VELTANO_TEST_WAIT_FACTOR"))
        factor = std::max(1.0, std::atof(env));
    return factor > 1.0 ? 1080 : 270;
}

void Say(const std::string& text)
{
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    (void)n;
}

// Every thread's stack by the debugger, attached from a child process.
void WriteStacks()
{
    const std::string pid = std::to_string(::getpid());
    // Where the kernel lets a process be traced by its parent only, the
    // debugger (a child) is let in explicitly.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execlp("gdb", "gdb", "-p", pid.c_str(), "-batch", "-nx", "-ex", "thread apply all bt 40", nullptr);
        Say("(no debugger on this machine: no call stacks)\n");
        ::_exit(127);
    }
    if (child > 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
}

// What the watch knows of the running test. Never freed: the watching
// thread may look at it while the process ends.
struct Running {
    std::atomic<long long> started{0}; // seconds of the steady clock; 0 between tests
    std::mutex lock;
    std::string name;
};

long long Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Watch(Running* running, int seconds)
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const long long started = running->started.load();
        if (started == 0 || Now() - started < seconds)
            continue;
        std::string name;
        {
            std::lock_guard<std::mutex> g(running->lock);
            name = running->name;
        }
        Say("\n*** " + name + " has run for " + std::to_string(Now() - started) +
            " s and looks hung; every thread's call stack follows\n");
        WriteStacks();
        std::abort();
    }
}

class HangWatch : public ::testing::EmptyTestEventListener {
public:
    explicit HangWatch(Running* running) : running_(running) {}

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        {
            std::lock_guard<std::mutex> g(running_->lock);
            running_->name = std::string(info.test_suite_name()) + "." + info.name();
        }
        running_->started = Now();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { running_->started = 0; }

private:
    Running* running_;
};

} // namespace

extern "C" void VeltanoStartHangWatch()
{
    static const bool started = [] {
        auto* running = new Running;
        std::thread(Watch, running, HangSeconds()).detach();
        // gtest owns and deletes the listener.
        ::testing::UnitTest::GetInstance()->listeners().Append(new HangWatch(running));
        return true;
    }();
    (void)started;
}
