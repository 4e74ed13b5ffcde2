#pragma once
// What a progress bar shows, apart from its looks: the amount done of a
// total and a text drawn over the bar. Worker threads replace the text and
// the amounts while the GUI thread paints, so every read and write goes
// through the holder's lock, and a reader always gets text and amounts that
// were set together. The arithmetic of the bar (the filled length, the
// position of the busy chunk, the percentage text) lives here too, so it is
// the same for every look.

#include <cstdint>
#include <mutex>
#include <string>

class ProgressState {
public:
    struct Snapshot {
        std::string text;
        int actual = 0;
        int total = 0;
    };

    void SetText(std::string text);
    std::string Text() const;
    void SetPos(int actual, int total);
    // Text and amounts in one step.
    void Set(std::string text, int actual, int total);
    int Actual() const;
    int Total() const;
    Snapshot Get() const;

    // The filled length of a bar `length` pixels long (at least 1) with a
    // total above 0: actual * length / total, in 64 bits so that amounts near
    // the int range do not wrap, kept between 0 and length.
    static int FillLength(int actual, int total, int length);
    // With a total of 0 or less the bar shows a moving chunk instead: the
    // length cut to a multiple of 8 (at least 1), and the chunk's position
    // one pixel further every 15 ms of the monotonic clock, running over the
    // length and a quarter more before it starts again.
    static constexpr int kBusyStepMs = 15;
    static int BusyLength(int length);
    static int BusyPosition(std::uint64_t monotonicMs, int length);
    // "n %" with actual * 100 / total; a total of 1 or less counts as 1.
    static std::string PercentText(int actual, int total);

private:
    mutable std::mutex lock_;
    std::string text_;
    int actual_ = 0;
    int total_ = 0;
};
