#pragma once
// A filter band a user sets a value of is a band the user wants to hear. A
// band whose type is off takes the user's frequency, gain or Q silently: the
// curve stays flat and nothing changes in the room. So every write a user
// makes to a band's frequency, gain or Q (typed into a field, dragged on a
// handle) first switches a band that is off on, as the type a sound engineer
// reaches for first: a peaking band on an equaliser or FIR band, a
// Linkwitz-Riley 24 dB slope on a crossover. A band the user has set to any
// other type keeps it; the band's type list stays beside its fields to choose
// another or switch it off again.
//
// Which objects are band parameters follows from their function codes in the
// object list, so every family and the group objects follow the same rule.
// Values a handler or a file writes (stored shows, libraries, received
// values) never pass here: only the controls' user writes call it.

#include <cstdint>
#include <optional>

class CDispatchBase;
class ObjectO;

struct BandSwitch {
    uint32_t typeKey = 0; // the band's type object
    int typeFn = 0;       // the function code that object must carry
    int onType = 0;       // what the band becomes
};

// For a band parameter (frequency, gain or Q of an equaliser band, a
// crossover slope or a FIR band): where its band's type is and what it
// becomes when the user sets the parameter of a band that is off. Empty for
// every other object.
std::optional<BandSwitch> BandSwitchOf(const ObjectO& parameter);

// Before a user's write to `key` of device devId: a band parameter of a band
// whose type is off switches the band on first, through the dispatcher to
// every control of the band and to the device. True when it did.
bool SwitchBandOnForUser(CDispatchBase& dispatcher, uint32_t devId, uint32_t key);
