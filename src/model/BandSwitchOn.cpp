#include "model/BandSwitchOn.h"

#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"
#include "model/ObjectT.h"

#include <memory>

namespace {

// Function codes of the band types; a band's frequency, gain and Q carry the
// next three codes, at the next three object numbers.
constexpr int kEqType = 17;  // iirmode
constexpr int kXovType = 25; // xovmode
constexpr int kFirType = 49; // firmode

// The band types the switch picks.
constexpr int kPeak = 1;
constexpr int kLinkwitzRiley24HighPass = 20;
constexpr int kLinkwitzRiley24LowPass = 19;
// A crossover block holds its high-pass slope first and its low-pass slope
// four objects on, from object 10.
constexpr int kFirstSlope = 10;
constexpr int kSlopeStride = 4;

} // namespace

std::optional<BandSwitch> BandSwitchOf(const ObjectO& parameter)
{
    const int fn = parameter.fn;
    int type = 0;
    for (const int t : {kEqType, kXovType, kFirType})
        if (fn > t && fn <= t + 3)
            type = t;
    if (type == 0)
        return std::nullopt;
    const int typeSid = static_cast<int>(parameter.sid) - (fn - type);
    if (typeSid < 0)
        return std::nullopt;
    BandSwitch s;
    s.typeKey = ObjectKey::Make(parameter.id, static_cast<uint16_t>(typeSid));
    s.typeFn = type;
    s.onType = kPeak;
    if (type == kXovType)
        s.onType =
            ((typeSid - kFirstSlope) / kSlopeStride) % 2 == 0 ? kLinkwitzRiley24HighPass : kLinkwitzRiley24LowPass;
    return s;
}

bool SwitchBandOnForUser(CDispatchBase& dispatcher, uint32_t devId, uint32_t key)
{
    const std::unique_ptr<ObjectO> parameter = dispatcher.CopyObject(devId, key);
    if (!parameter)
        return false;
    const std::optional<BandSwitch> s = BandSwitchOf(*parameter);
    if (!s)
        return false;
    const std::unique_ptr<ObjectO> type = dispatcher.CopyObject(devId, s->typeKey);
    const auto* t = dynamic_cast<const ObjectT<int>*>(type.get());
    if (!t || t->fn != s->typeFn || t->data.empty() || t->data.front() != 0 || !t->IsWriteable())
        return false;
    // No sender: the control the user works shows the band's new type too.
    dispatcher.SetValue<int>(devId, &s->typeKey, {s->onType}, 0u, nullptr);
    return true;
}
