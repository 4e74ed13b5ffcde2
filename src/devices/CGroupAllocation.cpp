#include "devices/CGroupAllocation.h"

#include "foundation/Log.h"
#include "model/ObjectKey.h"

#include <algorithm>

namespace {
std::uint32_t K(int cls, int obj)
{
    return ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj));
}
} // namespace

void CGroupAllocation::Init(int channels, int slotsPerChannel, int bandSlotsPerChannel)
{
    channels_.clear();
    slotCount_ = std::max(slotsPerChannel, 0);
    bandCount_ = std::max(bandSlotsPerChannel, 0);
    for (int c = 0; c < std::max(channels, 0); ++c) {
        ChannelGroupSlots ch;
        for (int s = 0; s < slotCount_; ++s) {
            GroupSlot g;
            g.idKey = K(100 + c, 1 + s);
            g.valueKeys[0] = K(100 + c, 11 + s);
            g.valueKeys[1] = K(100 + c, 21 + s);
            g.valueKeys[2] = K(100 + c, 31 + s);
            ch.groupSlots.push_back(g);
        }
        for (int b = 0; b < bandCount_; ++b) {
            BandSlot band;
            band.number = b;
            for (int p = 0; p < 4; ++p)
                band.keys[p] = K(50 + c, 30 + 4 * b + p);
            ch.bands.push_back(band);
        }
        channels_.push_back(std::move(ch));
    }
}

int CGroupAllocation::AddGroup(int channel, const DUID& id, int slot)
{
    if (channels_.empty())
        return -3;
    if (!ValidChannel(channel))
        return -1;
    auto& slots = channels_[static_cast<std::size_t>(channel)].groupSlots;
    if (slot != -1 && (slot < 0 || slot >= slotCount_ || !slots[static_cast<std::size_t>(slot)].IsFree()))
        return -3;
    const int state = SlotState(channel, id);
    if (state >= 0 && state != SLOT_FREE_BUT_NOT_HELD)
        return -2;
    if (state < 0)
        return -1;
    if (slot == -1) {
        for (int s = 0; s < slotCount_; ++s)
            if (slots[static_cast<std::size_t>(s)].IsFree()) {
                slot = s;
                break;
            }
        if (slot == -1) {
            LogAt(LOG_WARNING, "CGroupAllocation::AddGroup: interne error");
            return -1;
        }
    }
    slots[static_cast<std::size_t>(slot)].id = id;
    return slot;
}

int CGroupAllocation::SlotState(int channel, const DUID& id) const
{
    if (!ValidChannel(channel))
        return -2;
    bool free = false;
    const auto& slots = channels_[static_cast<std::size_t>(channel)].groupSlots;
    for (int s = 0; s < static_cast<int>(slots.size()); ++s) {
        if (slots[static_cast<std::size_t>(s)].IsFree())
            free = true;
        else if (slots[static_cast<std::size_t>(s)].id == id)
            return s;
    }
    return free ? SLOT_FREE_BUT_NOT_HELD : -1;
}

int CGroupAllocation::ReserveBandSlots(int channel, const DUID& id, int count, std::vector<int>* marked)
{
    if (count <= 0)
        return 0;
    if (!ValidChannel(channel))
        return -1;
    int done = 0;
    for (auto& b : channels_[static_cast<std::size_t>(channel)].bands) {
        if (!b.IsFree())
            continue;
        b.id = id;
        if (marked)
            marked->push_back(b.number);
        if (++done == count)
            return 0;
    }
    return -1;
}

int CGroupAllocation::FindSlot(int channel, const DUID& id) const
{
    const int s = SlotState(channel, id);
    return s >= 0 && s != SLOT_FREE_BUT_NOT_HELD ? s : -1;
}

void CGroupAllocation::Release(int channel, const DUID& id)
{
    if (!ValidChannel(channel))
        return;
    auto& ch = channels_[static_cast<std::size_t>(channel)];
    for (auto& s : ch.groupSlots)
        if (!s.IsFree() && s.id == id)
            s.id = DUID();
    for (auto& b : ch.bands)
        if (!b.IsFree() && b.id == id)
            b.id = DUID();
}

void CGroupAllocation::Reset()
{
    for (auto& ch : channels_) {
        for (auto& s : ch.groupSlots)
            s.id = DUID();
        for (auto& b : ch.bands)
            b.id = DUID();
    }
}
