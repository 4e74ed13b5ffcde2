#pragma once
// Dispatch flag bits as the device handlers use them. The low 16 bits belong
// to the handlers; the higher ones are acted on by the dispatcher.

namespace HandlerFlags {

// The change was received or made by a handler, not by the user: the
// families never send such a change back to the device.
constexpr int NOT_USER = 0x100;
// A value that a handler derived itself, or a received byte or text value.
constexpr int DERIVED = 0x400;
// Received from the device.
constexpr int RECEIVED = 0x800;
// A stored value copied back whole (a merge, a loaded file): what a user's
// pick of it would derive is among the copied values already.
constexpr int STORED = 0x1000;
// The usual mark of values a handler computes and stores itself.
constexpr int LOCAL = NOT_USER | DERIVED;

// Dispatcher bits.
constexpr int OBJECT_SUBSCRIBERS_ONLY = 0x10000;
constexpr int FORCE = 0x100000;
constexpr int SKIP_OBJECT_SUBSCRIBERS = 0x200000;
constexpr int FILL = 0x2000000;

} // namespace HandlerFlags
