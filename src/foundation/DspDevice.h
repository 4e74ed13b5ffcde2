#pragma once
// What the program relies on from a DSP device at the other end of a link.
//
// - It accepts a TCP connection and exchanges device protocol frames; the
//   program sends several frames without waiting and does not check the
//   checksums of what it receives.
// - It answers in the order the entries were sent. A read of a known object
//   is answered with a value entry of the object's own type carrying all its
//   elements; a read of class 0 with an error entry carrying a 32-bit code.
//   The answer fences rely on both: the error answer to (0, 999) ends a
//   connect sequence, the one to (0, 1000) ends a wait.
// - It answers some frame to the keep-alive read (0, 0) within eight of them;
//   an entry of class 0, object 0 without elements from the device ends the
//   link.
// - A write sets the object's elements. Only the library store commands are
//   answered, with an acknowledgement or an error entry.

namespace DspDevice {

constexpr int KEEPALIVE_CLASS = 0, KEEPALIVE_OBJECT = 0;
// Answer fences: reads whose error answer tells that every earlier entry was answered.
constexpr int FENCE_CLASS = 0;
constexpr int FENCE_CONNECT = 999;
constexpr int FENCE_WAIT = 1000;
// Store commands of the library transfers (the working parameters into preset
// slot n, the working speaker into speaker slot n), answered with an
// acknowledgement or an error.
constexpr int STORE_CLASS = 5;
constexpr int STORE_PRESET = 12;
constexpr int STORE_SPEAKER = 13;

inline bool IsStoreCommand(int cls, int obj)
{
    return cls == STORE_CLASS && (obj == STORE_PRESET || obj == STORE_SPEAKER);
}

} // namespace DspDevice
