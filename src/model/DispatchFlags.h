#pragma once
// Every bit of the flag word that travels with a change through the
// dispatcher to each OnDispatch, named once. The dispatcher acts on the bits
// from 0x10000 up; the lower ones, and the control bits above, mean what the
// caller and its subscribers agree on, and are listed here with that meaning
// so that no part of the program writes one as a bare number.
//
// A bit is a DispatchFlags value: bits combine with | and & into another
// value, and a value converts to the plain 32-bit word that the dispatcher's
// interface and every OnDispatch carry.

#include <cstdint>

struct DispatchFlags {
    uint32_t bits = 0;

    constexpr operator uint32_t() const { return bits; }
};

constexpr DispatchFlags operator|(DispatchFlags a, DispatchFlags b)
{
    return {a.bits | b.bits};
}
constexpr DispatchFlags operator&(DispatchFlags a, DispatchFlags b)
{
    return {a.bits & b.bits};
}
constexpr DispatchFlags operator~(DispatchFlags a)
{
    return {~a.bits};
}

// --- acted on by the dispatcher ----------------------------------------------------------

// After the object subscribers, stop: no device-wide and no broadcast notification.
inline constexpr DispatchFlags DF_OBJECT_ONLY{0x10000};
// The model keeps its values; the subscribers get a temporary copy.
inline constexpr DispatchFlags DF_NO_STORE{0x20000};
// In every set, only the sender is called.
inline constexpr DispatchFlags DF_ONLY_SENDER{0x40000};
// Store or publish even when the object is not writeable (or not readable).
inline constexpr DispatchFlags DF_FORCE{0x100000};
// The object subscribers are neither looked up nor called: a change stored off
// the GUI thread, whose controls hear of it when the handler publishes it there.
inline constexpr DispatchFlags DF_SKIP_OBJECT{0x200000};
// Set by the dispatcher: a temporary object outside the model.
inline constexpr DispatchFlags DF_NOT_IN_MODEL{0x1000000};
// Store with the fill rule of Set.
inline constexpr DispatchFlags DF_FILL{0x2000000};

// --- read by the control objects ---------------------------------------------------------

// The subscribed object is in error: the control shows its error mark.
inline constexpr DispatchFlags DF_ERROR{0x80000};
// A refresh from the model: the control takes the object's minimum and
// maximum too, and nothing it does in reply is a user's change.
inline constexpr DispatchFlags DF_REFRESH{0x400000};
// A drop list's write of one element of its parameter.
inline constexpr DispatchFlags DF_DROPLIST_WRITE{0x80000000u};
// Switch the control off and on (both: on).
inline constexpr DispatchFlags DF_DISABLE{0x2};
inline constexpr DispatchFlags DF_ENABLE{0x8};
// Whole flag words (compared, not tested bit by bit) that rebuild a drop list
// from its parameter: clear its entries, append one.
inline constexpr DispatchFlags DF_LIST_CLEAR{0x1};
inline constexpr DispatchFlags DF_LIST_APPEND{0x2};
// The preset control's request that the handler read its slot table and
// active slot again (it publishes them for reading and hears them itself).
inline constexpr DispatchFlags DF_PRESET_READ{0x1};

// --- given by the groups -----------------------------------------------------------------

// With DF_DISABLE on the type and frequency fields of a band a group hides.
inline constexpr DispatchFlags DF_BAND_HIDDEN{0x4};
// The group's name stored in its own name objects.
inline constexpr DispatchFlags DF_GROUP_NAME{0x10};

// --- given and read by the device handlers -------------------------------------------------

// Stored and shown, never sent to the device: a change the handler received
// or made itself, or a user's edit held back until the user sends it.
inline constexpr DispatchFlags DF_STORE_ONLY{0x100};
// Not followed through the channel links: a copy made through a group or a
// link, which the link must neither look up nor mirror again.
inline constexpr DispatchFlags DF_NO_LINK{0x200};
// A value that a handler derived itself, or a received byte or text value.
inline constexpr DispatchFlags DF_DERIVED{0x400};
// Received from the device.
inline constexpr DispatchFlags DF_RECEIVED{0x800};
// A stored value copied back whole (a merge, a loaded file): what a user's
// pick of it would derive is among the copied values already.
inline constexpr DispatchFlags DF_STORED{0x1000};

// The usual mark of values a handler computes and stores itself.
inline constexpr DispatchFlags DF_LOCAL = DF_STORE_ONLY | DF_DERIVED;
