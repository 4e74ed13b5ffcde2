#include "guiobjects/CLimExpDiagramObj.h"

#include "foundation/Log.h"
#include "guiobjects/DiagramObjectPull.h"
#include "guiobjects/LogPos.h"
#include "guiobjects/ObjectParams.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <cmath>

CLimExpDiagramObj::CLimExpDiagramObj() : CBandDiagramObjT("LimExpAgcDiagram", "Gain In [dB]", "Gain Out [dB]", false)
{
    control->FilterDiagramBase::SetLogX(false);
    // The diagram reports a moved ratio only while it changes, so the value
    // that stands at release would never reach the device: whatever was
    // written with the drag flag and not yet without it goes once more when
    // the button comes up.
    auto release = control->WhenRelease;
    control->WhenRelease = [this, release](int graph, int point, const DiagramPoint& start, uint32_t keyflags) {
        if (release)
            release(graph, point, start, keyflags);
        FlushDragged();
    };
}

void CLimExpDiagramObj::FlushDragged()
{
    const std::vector<std::pair<int, int>> pending(dragged_.begin(), dragged_.end());
    dragged_.clear();
    for (const auto& [id, code] : pending)
        ParamChangeCB(id, code, 0);
}

CLimExpDiagramObj::~CLimExpDiagramObj()
{
    StopDispatch();
    control->WhenRelease = nullptr;
}

void CLimExpDiagramObj::SetLimits(float tlo, float thi, float rlo, float rhi)
{
    control->minthreshold = tlo;
    control->ReinitAll(false);
    control->maxthreshold = thi;
    control->ReinitAll(false);
    control->minratio = rlo;
    control->ReinitAll(false);
    control->maxratio = rhi;
    control->ReinitAll(true);
    // Re-applying the types rebuilt the handles.
    LockIntegerRatios();
}

void CLimExpDiagramObj::SetVisibleRange(bool asDefault)
{
    // The end handle always stands on the upper threshold limit, and the
    // threshold handle reaches both: a margin around the limits keeps their
    // squares whole inside the plot instead of half over its frame.
    constexpr float kHandleMargin = 0.05f;
    const float lo = control->minthreshold, hi = control->maxthreshold;
    const float m = (hi - lo) * kHandleMargin;
    const float r[4] = {lo - m, hi + m, hi + m, lo - m};
    control->SetRange(r, asDefault);
}

void CLimExpDiagramObj::LockIntegerRatios()
{
    for (const int id : intRatio_) {
        DiagramGraph* g = control->GetGraph(id);
        if (!g || g->points.size() < 3)
            continue;
        DiagramPoint& end = g->points[2];
        end.flags = (end.flags | DiagramPoint::Fixed) & ~DiagramPoint::Handle;
    }
    control->InvalidateCache();
}

bool CLimExpDiagramObj::Init(uint32_t deviceId, const CInit& record)
{
    intRatio_.clear();
    StartInit(deviceId, record);

    SetLimits(THRESH_LO, THRESH_HI, RATIO_LO, RATIO_HI);
    SetVisibleRange(true);
    return FinishInit(30.0f, true, 512);
}

bool CLimExpDiagramObj::AddBand(int band)
{
    if (subscriptions.empty())
        return false;
    const int t = Base() + 10 * band;
    if (t > 0xFFFF - 6 || std::find(bands.begin(), bands.end(), t) != bands.end())
        return false;
    const uint32_t dev = subscriptions.front().devId;
    AddSubscription(dev, init.id, static_cast<uint16_t>(t));
    AddSubscription(dev, init.id, static_cast<uint16_t>(t + 6));
    // Only the exact text counts: "True" or "1" give limiter curves.
    const bool dynamic = init.params.Has("Dynamic") && init.params.Get("Dynamic") == "true";
    const int type = dynamic ? LimExpAgcDiagram::DYNEQ : LimExpAgcDiagram::RMSLIM;
    const float threshold = dynamic ? -10.0f : -30.0f;
    QColor colour, second;
    BandColours(band, colour, second);
    const int id = control->AddCurve(type, threshold, 1.0f, colour, second, false, t);
    control->GetTypeName(id, "");
    return ShowBand(id);
}

bool CLimExpDiagramObj::Refresh()
{
    std::unique_ptr<ObjectList> list = CopyOwnList();
    if (!list)
        return false;
    rangeFlags[0] = rangeFlags[1] = true;
    float lo[2] = {THRESH_LO, RATIO_LO};
    float hi[2] = {THRESH_HI, RATIO_HI};
    auto take = [&](int k, float a, float b) { WidenRange(rangeFlags[k], lo[k], hi[k], a, b); };
    intRatio_.clear();
    for (const int t : bands) {
        const ObjectO* th = list->Find(ObjectKey::Make(init.id, static_cast<uint16_t>(t)));
        if (!th)
            continue;
        if (typeid(*th) == typeid(ObjectT<int>)) {
            const auto& o = static_cast<const ObjectT<int>&>(*th);
            take(0, static_cast<float>(o.min() / 10.0), static_cast<float>(o.max() / 10.0));
        }
        const ObjectO* ra = list->Find(ObjectKey::Make(init.id, static_cast<uint16_t>(t + 6)));
        if (ra && typeid(*ra) == typeid(ObjectT<float>)) {
            const auto& o = static_cast<const ObjectT<float>&>(*ra);
            take(1, o.min(), o.max());
        } else if (ra && typeid(*ra) == typeid(ObjectT<int>)) {
            intRatio_.insert(t);
            if (loggedLocks_.insert(t).second)
                LogAt(LOG_INFO, "CLimExpDiagramObj: " + DescribeElement(init) + " ratio sub-id " +
                                    std::to_string(t + 6) +
                                    " is held as a whole number of unknown scale: its handle is read-only");
        }
    }
    SetLimits(lo[0], hi[0], lo[1], hi[1]);
    SetVisibleRange(true);
    PullValues();
    return true;
}

int CLimExpDiagramObj::TakeInt(uint32_t key, int v)
{
    const int d = ObjectKey::Sid(key) - Base();
    const int b = d / 10;
    const int p = d - 10 * b;
    const int t = Base() + 10 * b;
    if (p == 0)
        control->SetThreshold(t, static_cast<float>(v / 10.0), true, false);
    else if (p == 6)
        control->SetRatio(t, static_cast<float>(v), true, false);
    else
        return -1;
    return 0;
}

void CLimExpDiagramObj::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    (void)devId;
    (void)flags;
    lastResult_ = -1;
    if (object.data.empty())
        return;
    const int d = ObjectKey::Sid(object.GetKey()) - Base();
    const int b = d / 10;
    const int p = d - 10 * b;
    const int t = Base() + 10 * b;
    // A threshold held as a float is never taken.
    if (p == 6)
        control->SetRatio(t, object.data.front(), true, false);
    else if (p != 0)
        return;
    lastResult_ = 0;
}

void CLimExpDiagramObj::ParamChangeCB(int id, int code, uint32_t button)
{
    if (subscriptions.empty() || std::find(bands.begin(), bands.end(), id) == bands.end())
        return;
    CDispatchBase* d = GetDispatcher();
    if (!d)
        return;
    if (code != 2 && code != 3)
        return;
    if (code == 3 && IsRatioLocked(id))
        return;
    if (button)
        dragged_.insert({id, code});
    else
        dragged_.erase({id, code});
    const DispatchSubscription& first = subscriptions.front();
    const uint32_t flags = button ? DF_OBJECT_ONLY : 0u;
    auto* self = static_cast<CDispatchObject0*>(static_cast<CBase*>(this));
    if (code == 2) {
        const int value = static_cast<int>(std::trunc(static_cast<double>(control->GetThreshold(id)) * 10.0));
        const uint32_t key = ObjectKey::Make(first.id, static_cast<uint16_t>(id));
        d->SetValue<int>(first.devId, &key, {value}, flags, self);
    } else if (code == 3) {
        // A whole-number ratio of unknown scale gets no float: the handle is fixed.
        if (IsRatioLocked(id))
            return;
        const uint32_t key = ObjectKey::Make(first.id, static_cast<uint16_t>(id + 6));
        d->SetValue<float>(first.devId, &key, {control->GetRatio(id)}, flags, self);
    }
}
