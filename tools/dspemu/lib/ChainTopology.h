#pragma once
// The mode objects a module of the two-input and four-input families uses to
// tell where it hangs in a chain of modules: (7,22) takes a token, and (7,23)
// answers [last token seen, own link number, upstream link number, 0, 0, 0].
// The link numbers come from the module's place in the chain, set per device
// (in the field by the wiring, here by the test or the command line).

#include <string>

namespace dspemu {

class EmuDevice;

struct ChainLink {
    int ownLink = 0;
    int upstreamLink = 0;
    // A module that never echoes the token (old firmware): (7,23) keeps 0.
    bool echo = true;
    // The token shows in (7,23) only this long after the write (a busy module).
    int echoDelayMs = 0;
};

// Defines (7,22) and (7,23) (keeping nothing of earlier values) and chains a
// write hook in front of the device's current one; the owner of an earlier
// hook must stay until the emulator has stopped.
void AddChainLink(EmuDevice& device, const ChainLink& link);

// "ADDR=OWN,UP" with an optional ",silent" or ",late:MS": the device's
// address and its link. False with the reason in error.
bool ParseChainLinkOption(const std::string& text, std::string& address, ChainLink& link, std::string& error);

} // namespace dspemu
