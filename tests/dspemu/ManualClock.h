#pragma once

#include "foundation/ASPPacket.h"
#include "foundation/PacketBuilder.h"
#include "foundation/Timer.h"

#include <atomic>
#include <cstdint>

// A clock that moves only when a test says so, with a timer that runs every
// millisecond it passes: keep-alives and time-outs fall at exact moments.
struct ManualClock {
    std::atomic<std::uint32_t> now{100000};
    Timer timer{[this] { return now.load(); }, false};
    ManualClock() { timer.RunPass(); }
    PacketBuilder<ASPPacket>::TickSource Tick()
    {
        return [this] { return now.load(); };
    }
    void Advance(int ms)
    {
        for (int i = 0; i < ms; i++) {
            now++;
            timer.RunPass();
        }
    }
};
