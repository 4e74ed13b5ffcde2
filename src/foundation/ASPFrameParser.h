#pragma once
// Cuts a received byte stream into device protocol frames.
//
// Reads deliver arbitrary slices of the stream: a frame may be split over
// many reads and one read may hold several frames or garbage. The parser keeps
// its state between calls, so the caller only keeps the unconsumed tail and
// calls again when more bytes arrived. A candidate that turns out bad costs
// exactly one byte; the search resumes at the next byte, so the parser falls
// back into step after any corruption. Received checksums are not checked:
// devices in the field may rely on that.

#include "foundation/ASPPacket.h"

#include <cstddef>
#include <cstdint>

class ASPFrameParser {
public:
    // Parser states.
    enum : int {
        STATE_START = 0, // looking for the start mark
        STATE_HEAD = 1,  // start mark seen, waiting for the 8-byte head
        STATE_LENGTH = 20,
        STATE_LENGTH2 = 21,
        STATE_BODY = 22, // waiting for the whole frame
        STATE_ENTRIES = 23,
        STATE_COMPLETE = 3,
        STATE_BAD = 2,
    };

    // Checks the candidate frame at p with `available` bytes present. While the
    // candidate is incomplete, returns how many further bytes it needs and keeps
    // state for the next call; otherwise returns 2 with state COMPLETE or BAD.
    static int ParseFrame(const std::uint8_t* p, int& state, int available);

    // Consumes complete frames from data[0..size): calls onFrame(frame, length)
    // for every complete frame in order and skips bad bytes one at a time.
    // Returns the number of bytes consumed; the rest must be presented again,
    // followed by the bytes received next.
    template <class OnFrame> std::size_t Parse(const std::uint8_t* data, std::size_t size, OnFrame&& onFrame)
    {
        std::size_t pos = 0;
        for (;;) {
            std::size_t left = size - pos;
            if (left < std::size_t(need_))
                break;
            int avail = left > std::size_t(ASP_MAX_FRAME) ? ASP_MAX_FRAME : int(left);
            int more = ParseFrame(data + pos, state_, avail);
            if (state_ == STATE_BAD) {
                errors_++;
                pos++;
                state_ = STATE_START;
                need_ = 1;
            } else if (state_ == STATE_COMPLETE) {
                int length = ASPGetU16(data + pos + 2);
                frames_++;
                onFrame(data + pos, length);
                pos += std::size_t(length);
                state_ = STATE_START;
                need_ = 1;
            } else {
                need_ = avail + more;
                break;
            }
        }
        return pos;
    }

    // Calls onEntry(ASPPacket) for every entry of a complete frame, in order.
    template <class OnEntry> static void ForEachEntry(const std::uint8_t* frame, int length, OnEntry&& onEntry)
    {
        int off = ASP_FRAME_HEAD;
        const int end = length - ASP_FRAME_TAIL;
        while (off < end) {
            ASPPacket e(frame + off);
            onEntry(e);
            off += e.GetSize();
        }
    }

    void Reset()
    {
        state_ = STATE_START;
        need_ = 1;
    }
    int GetState() const { return state_; }
    // Bytes the pending candidate needs in total before another look is worthwhile.
    int GetNeeded() const { return need_; }
    long long GetFrames() const { return frames_; }
    long long GetErrors() const { return errors_; }

private:
    int state_ = STATE_START;
    int need_ = 1;
    long long frames_ = 0;
    long long errors_ = 0;
};
