#pragma once
// The program-wide DSP block clipboard, shared by every copier (CP2): a copy
// takes the blocks of one channel, or of all channels, of some sections of a
// device; a paste writes them into a channel of the same device or another
// one. Blocks of one type, section, channel and band are gathered into one
// record, in the order their first entries stand in the device's table.
//
// The copy mode selects channels and sections (CopyModeBits); a type list
// selects block types, 0 standing for every type. When the copier a copy went
// through goes with its device, its blocks leave the clipboard, so a later
// paste writes nothing instead of reading a table that is gone.
//
// Used on the GUI thread only.

#include "system/BlockEffects.h"

#include <memory>
#include <vector>

class BlockClipboard {
public:
    // Fills the clipboard from the device's model through `cp2`'s table; 0.
    static int CopyByObjectTable(CP2& cp2, CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types,
                                 int channel);
    static int CopyByObjectTable(CP2& cp2, CDispatchBase& d, uint32_t devId, int mode, int type, int channel);
    // Writes the selected blocks into the device's model; 0. Changes nothing
    // in the clipboard, so one copy pastes any number of times.
    static int Paste(CP2& cp2, CDispatchBase& d, uint32_t devId, int mode, const std::vector<int>& types,
                     int channel);
    static int Paste(CP2& cp2, CDispatchBase& d, uint32_t devId, int mode, int type, int channel);

    // Empties the clipboard and appends a new base block owned by `cp2`.
    static EFFECTC* StartCopy(CP2& cp2, int mode);
    // Positions of the blocks a paste of `mode`, `types` and `channel` takes.
    static std::vector<int> SelectEffects(int mode, const std::vector<int>& types, int channel);

    static const std::vector<std::unique_ptr<EFFECTC>>& Effects();
    static int CopyMode();
    static int CopyChannel();
    static const std::vector<int>& CopyTypes();

private:
    friend class EFFECTC;
    static void Append(std::unique_ptr<EFFECTC> block);
    static void OnCopierGone(const CP2* going, int remaining);
};
