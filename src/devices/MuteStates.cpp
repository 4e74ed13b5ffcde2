#include "devices/MuteStates.h"

#include "devices/CDeviceHandler.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"

MuteStates ReadMuteStates(const CDeviceHandler& h)
{
    MuteStates states;
    CDispatchBase* dispatcher = h.GetDispatcherBase();
    if (!dispatcher)
        return states;
    for (uint32_t k : h.GetMuteKeys()) {
        std::vector<int> v;
        if (dispatcher->GetValues<int>(static_cast<uint32_t>(h.GetDevId()), k, v))
            states.emplace_back(k, std::move(v));
    }
    return states;
}

void RestoreMuteStates(CDeviceHandler& h, const MuteStates& states)
{
    for (const auto& [key, values] : states) {
        h.SetLocalValues(key, values, DF_STORE_ONLY, true);
        h.SendWrite(ObjectKey::Id(key), ObjectKey::Sid(key), values);
    }
}
