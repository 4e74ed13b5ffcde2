#include "platform/StopSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace platform {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal()
{
    if (fd_ >= 0)
        close(fd_);
}

void StopSignal::Raise()
{
    if (raised_.exchange(true) || fd_ < 0)
        return;
    // Never read back until Reset, so the descriptor stays readable for
    // every waiter, however many there are.
    const std::uint64_t one = 1;
    while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool StopSignal::WaitFor(std::chrono::milliseconds timeout) const
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    for (;;) {
        if (IsRaised())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return false;
        if (fd_ < 0) {
            // No descriptor: short slices keep a raise noticed soon enough.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 10)));
            continue;
        }
        pollfd p{fd_, POLLIN, 0};
        const int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 10)));
    }
}

void StopSignal::Reset()
{
    if (!raised_.exchange(false) || fd_ < 0)
        return;
    std::uint64_t count = 0;
    while (read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

const StopSignal& StopSignal::Never()
{
    static const StopSignal never;
    return never;
}

} // namespace platform
