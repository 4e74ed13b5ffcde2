#include "system/SystemIds.h"

#include <atomic>
#include <climits>

namespace {
std::atomic<int> g_lastId{0};
}

int NewSystemId()
{
    int last = g_lastId.load();
    int next;
    do {
        next = last >= INT_MAX ? 1 : last + 1;
    } while (!g_lastId.compare_exchange_weak(last, next));
    return next;
}
