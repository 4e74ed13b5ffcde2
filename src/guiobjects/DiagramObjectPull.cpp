#include "guiobjects/DiagramObjectPull.h"

#include "controls/BandDiagram.h"
#include "controls/CDiagram.h"
#include "controls/engine/HsvToRgb.h"
#include "guiobjects/CInit.h"
#include "guiobjects/LogPos.h"
#include "guiobjects/ValueType.h"
#include "model/BandSwitchOn.h"
#include "model/ObjectKey.h"
#include "model/ObjectList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

void PullDiagramValues(CDispatchObject0& owner, CDispatchObject<int>& ints, CDispatchObject<float>& floats,
                       CDispatchObject<char>& chars)
{
    CDispatchBase* d = owner.GetDispatcher();
    if (!d)
        return;
    // OnDispatch may change the diagram but never the subscriptions; a copy all the same.
    const auto subs = owner.GetSubscriptions();
    for (int pass = 0; pass < 3; ++pass) {
        for (const DispatchSubscription& s : subs) {
            std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, s.Key());
            if (!o)
                continue;
            if (pass == 0 && typeid(*o) == typeid(ObjectT<int>))
                ints.OnDispatch(s.devId, static_cast<ObjectT<int>&>(*o), DIAGRAM_PULL_FLAGS);
            else if (pass == 1 && typeid(*o) == typeid(ObjectT<float>))
                floats.OnDispatch(s.devId, static_cast<ObjectT<float>&>(*o), DIAGRAM_PULL_FLAGS);
            else if (pass == 2 && typeid(*o) == typeid(ObjectT<char>))
                chars.OnDispatch(s.devId, static_cast<ObjectT<char>&>(*o), DIAGRAM_PULL_FLAGS);
        }
    }
}

void BandColours(int band, QColor& colour, QColor& second)
{
    const RgbColor c = HsvToRgb(static_cast<float>((band % 10) * 36), 1.0f, 1.0f);
    colour = QColor(c.red, c.green, c.blue);
    second = QColor(static_cast<int>(c.red * 0.5), static_cast<int>(c.green * 0.5), static_cast<int>(c.blue * 0.5));
}

std::optional<int> ScanBandNumber(const std::string& text)
{
    const auto n = ScanInt(text);
    if (!n || *n < INT_MIN || *n > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*n);
}

bool BandHandleValue(BandDiagram& diagram, int band, int code, int& sid, int& value)
{
    switch (code) {
    case 2:
        value = static_cast<int>(std::trunc(diagram.GetFreq(band)));
        sid = band + 1;
        return true;
    case 3:
        value = static_cast<int>(std::trunc(static_cast<double>(diagram.GetGain(band)) * 10.0));
        sid = band + 2;
        return true;
    case 4:
        value = static_cast<int>(std::trunc(static_cast<double>(diagram.GetQ(band)) * 1000.0));
        sid = band + 3;
        return true;
    default:
        return false;
    }
}

void SetDiagramTitle(CDiagram& diagram, const std::string& text)
{
    diagram.title = QString::fromStdString(text);
    diagram.InvalidateCache();
    diagram.update();
}

const char* DiagramTitleText(const CDiagram& diagram, std::string& keep)
{
    keep = diagram.title.toStdString();
    return keep.c_str();
}

void ApplyBandDiagramParams(const CInit& init, CDiagram& diagram, int maxBand, float lowStep, bool xToo,
                            const std::function<bool(int)>& addBand, const std::function<void(bool)>& setReadOnly)
{
    for (const std::string& text : init.params.GetAll("Band")) {
        const auto b = ScanBandNumber(text);
        if (b && *b >= 0 && *b <= maxBand)
            addBand(*b);
    }
    if (init.params.Has("Readonly"))
        setReadOnly(true);
    const LogPos y = UnpackPos(init.y);
    if (y.b - y.a >= 100)
        return;
    // The range is set again for the new steps to take effect.
    float r[4];
    diagram.ysteps = {lowStep};
    diagram.GetRange(r[0], r[1], r[3], r[2]);
    diagram.SetRange(r, false);
    if (xToo) {
        diagram.xsteps = {lowStep};
        diagram.GetRange(r[0], r[1], r[3], r[2]);
        diagram.SetRange(r, false);
    }
}

int SubscribeFilterBand(CDispatchObject0& owner, uint16_t id, const std::vector<int>& shown, int band)
{
    if (owner.GetSubscriptions().empty())
        return -1;
    const int s = 4 * band + 10;
    if (std::find(shown.begin(), shown.end(), s) != shown.end())
        return -1;
    const uint32_t dev = owner.GetSubscriptions().front().devId;
    for (int k = 0; k < 4; ++k)
        owner.Subscribe(dev, id, static_cast<uint16_t>(s + k));
    return s;
}

void SetBandLimits(BandDiagram& diagram, float flo, float fhi, float glo, float ghi, float qlo, float qhi)
{
    diagram.minfreq = flo;
    diagram.ReinitAll(false);
    diagram.maxfreq = fhi;
    diagram.ReinitAll(false);
    diagram.mingain = glo;
    diagram.ReinitAll(false);
    diagram.maxgain = ghi;
    diagram.ReinitAll(false);
    diagram.minq = qlo;
    diagram.ReinitAll(false);
    diagram.maxq = qhi;
    diagram.ReinitAll(true);
}

void WidenRange(bool& first, float& lo, float& hi, float a, float b)
{
    if (first) {
        lo = a;
        hi = b;
        first = false;
    } else {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
}

void BandRangesFromList(const ObjectList& list, uint16_t id, const std::vector<int>& bands, float lo[3],
                        float hi[3])
{
    bool first[3] = {true, true, true};
    const double scale[3] = {1.0, 10.0, 1000.0};
    for (const int s : bands) {
        if (!list.Find(ObjectKey::Make(id, static_cast<uint16_t>(s))))
            continue;
        for (int k = 0; k < 3; ++k) {
            const ObjectO* o = list.Find(ObjectKey::Make(id, static_cast<uint16_t>(s + 1 + k)));
            if (!o || typeid(*o) != typeid(ObjectT<int>))
                continue;
            const auto& io = static_cast<const ObjectT<int>&>(*o);
            WidenRange(first[k], lo[k], hi[k], static_cast<float>(io.min() / scale[k]),
                       static_cast<float>(io.max() / scale[k]));
        }
    }
}

bool ApplyBandValue(BandDiagram& diagram, int sid, int value)
{
    const int d = sid - 10;
    const int b = d / 4;
    const int p = d - 4 * b;
    const int t = 4 * b + 10;
    if (p < 0)
        return false;
    switch (p) {
    case 0:
        diagram.ChangeType(t, value, true, false);
        diagram.GetTypeName(t, std::to_string(b + 1).c_str());
        break;
    case 1:
        diagram.SetFreq(t, static_cast<float>(value), true, false);
        break;
    case 2:
        // Tenths in floating point: -35 is -3.5 dB, not -3.
        diagram.SetGain(t, static_cast<float>(value / 10.0), true, false);
        break;
    default:
        diagram.SetQ(t, static_cast<float>(value / 1000.0), true, false);
        break;
    }
    return true;
}

void WriteBandHandle(CDispatchObject0& owner, BandDiagram& diagram, const std::vector<int>& shown, int id, int code,
                     uint32_t button)
{
    const std::vector<DispatchSubscription>& subscriptions = owner.GetSubscriptions();
    if (subscriptions.empty() || std::find(shown.begin(), shown.end(), id) == shown.end())
        return;
    CDispatchBase* d = owner.GetDispatcher();
    if (!d)
        return;
    int value = 0;
    int sid = 0;
    if (!BandHandleValue(diagram, id, code, sid, value))
        return;
    const DispatchSubscription& first = subscriptions.front();
    const uint32_t key = ObjectKey::Make(first.id, static_cast<uint16_t>(sid));
    SwitchBandOnForUser(*d, first.devId, key);
    d->SetValue<int>(first.devId, &key, {value}, button ? DIAGRAM_DRAG_FLAGS : 0u, &owner);
}
