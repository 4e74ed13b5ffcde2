#include "foundation/ASPFrameParser.h"

int ASPFrameParser::ParseFrame(const std::uint8_t* p, int& state, int available)
{
    for (;;) {
        switch (state) {
        case STATE_START:
            if (available < 2)
                return 2 - available;
            if (ASPGetU16(p) != ASP_START_MARK) {
                state = STATE_BAD;
                return 2;
            }
            state = STATE_HEAD;
            break;
        case STATE_HEAD:
            if (available < ASP_FRAME_HEAD)
                return ASP_FRAME_HEAD - available;
            state = STATE_LENGTH;
            break;
        case STATE_LENGTH:
        case STATE_LENGTH2: {
            int length = ASPGetU16(p + 2);
            if (length < ASP_MIN_FRAME || length > ASP_MAX_FRAME) {
                state = STATE_BAD;
                return 2;
            }
            if (available < ASP_MIN_FRAME)
                return ASP_MIN_FRAME - available;
            state = STATE_BODY;
            break;
        }
        case STATE_BODY: {
            int length = ASPGetU16(p + 2);
            if (available < length)
                return length - available;
            if (ASPGetU16(p + length - 2) != ASP_END_MARK) {
                state = STATE_BAD;
                return 2;
            }
            state = STATE_ENTRIES;
            break;
        }
        case STATE_ENTRIES: {
            // The entries must tile the body exactly; a length that runs past
            // it would make the next reader walk outside the frame.
            int length = ASPGetU16(p + 2);
            const int end = length - ASP_FRAME_TAIL;
            int off = ASP_FRAME_HEAD;
            while (off < end)
                off += ASP_ENTRY_HEAD + (p[off + 1] | (p[off + 2] << 8) | (p[off + 3] << 16));
            state = off == end ? STATE_COMPLETE : STATE_BAD;
            return 2;
        }
        case STATE_COMPLETE:
            return 2;
        default:
            state = STATE_BAD;
            return 2;
        }
    }
}
