#include "guiobjects/CIIRDiagramObj.h"

#include "controls/engine/BandMagnitude.h"
#include "controls/engine/HsvToRgb.h"
#include "foundation/Log.h"
#include "foundation/NumberText.h"
#include "guiobjects/ValueType.h"
#include "model/BandSwitchOn.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Handle limits before a device says otherwise.
constexpr float kMinFreq = 20.0f, kMaxFreq = 80000.0f;
constexpr float kMinGain = -20.0f, kMaxGain = 20.0f;
constexpr float kMinQ = 0.05f, kMaxQ = 100.0f;

// The writes of a drag in progress stop at the object subscribers: the model
// and the other controls follow the handle, the device hears only the release.
constexpr uint32_t kDragging = DF_OBJECT_ONLY;
// A refresh asks the receivers to take over the data objects' limits.
constexpr uint32_t kRefresh = 0x400000;

constexpr int kNarrowWidth = 100;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kBandColors[28] = {
    {138, 43, 226}, {95, 158, 160},  {0, 0, 139},     {189, 183, 107}, {0, 100, 0},    {173, 255, 47},  {255, 20, 147},
    {244, 164, 96}, {210, 105, 30},  {211, 211, 211}, {160, 32, 240},  {139, 69, 19},  {255, 0, 255},   {0, 191, 255},
    {0, 139, 139},  {132, 112, 255}, {0, 255, 255},   {112, 128, 144}, {173, 255, 47}, {189, 183, 107}, {32, 178, 170},
    {255, 165, 0},  {255, 127, 0},   {255, 20, 147},  {255, 105, 180}, {205, 92, 92},  {255, 96, 0},    {255, 215, 0},
};

// A product truncated to an int; values an int cannot hold saturate, NaN is 0.
int Scaled(float v, int scale)
{
    return TruncScaled(static_cast<double>(v), scale);
}

} // namespace

QColor CIIRDiagramObj::BandColor(int band)
{
    if (band >= 0 && band < 28) {
        const Rgb& c = kBandColors[band];
        return QColor(c.r, c.g, c.b);
    }
    const int step = ((band % 10) + 10) % 10;
    return ToQColor(HsvToRgb(static_cast<float>(step * 36), 1.0f, 1.0f));
}

QColor CIIRDiagramObj::HandleColor(int band)
{
    const QColor c = BandColor(band);
    return QColor(c.red() / 2, c.green() / 2, c.blue() / 2);
}

CIIRDiagramObj::CIIRDiagramObj()
    : CDispatchObject<int>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this))),
      CDispatchObject<float>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this))),
      CDispatchObject<char>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this)))
{
    setFocusPolicy(Qt::ClickFocus);
    title = "IIRDiagram";
    xcaption = "Freq [Hz]";
    ycaption = "Gain [dB]";
    DiagramAxes::SetLogX(true);
    DiagramAxes::SetLogY(false);
    wideSteps = xsteps;
    // Replaces whatever listener the diagram had: one owner hears the user.
    SetListener([this](int id, int code, uint32_t flags) { ParamChangeCB(id, code, flags); });
}

CIIRDiagramObj::~CIIRDiagramObj()
{
    StopDispatch();
    SetListener(nullptr);
    bands.clear();
}

CIIRDiagramObj* CIIRDiagramObj::Clone()
{
    auto* o = new CIIRDiagramObj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

QWidget* CIIRDiagramObj::GetCtrl()
{
    QWidget* w = CBaseT<IIRDiagramCtrl>::GetCtrl();
    ApplyNarrowRule();
    return w;
}

void CIIRDiagramObj::resizeEvent(QResizeEvent* event)
{
    IIRDiagramCtrl::resizeEvent(event);
    ApplyNarrowRule();
}

void CIIRDiagramObj::AxesChanged()
{
    if (narrow && logx) {
        // The logarithmic ticks carry every multiple of a decade: a narrow
        // diagram keeps only the powers of ten, lines and labels alike.
        std::lock_guard<std::mutex> guard(lock);
        std::erase_if(xticks, [](const DiagramTick& t) {
            if (!(t.value > 0.0f))
                return true;
            const double e = std::log10(static_cast<double>(t.value));
            return std::fabs(e - std::round(e)) > 1e-6;
        });
    }
    IIRDiagramCtrl::AxesChanged();
}

void CIIRDiagramObj::ApplyNarrowRule()
{
    const bool want = width() < kNarrowWidth;
    if (want == narrow && xsteps == (want ? std::vector<float>{10.0f} : wideSteps))
        return;
    narrow = want;
    xsteps = want ? std::vector<float>{10.0f} : wideSteps;
    // The range again, so the tick lists are rebuilt with the new steps.
    const float current[4] = {range[XMIN], range[XMAX], range[YMAX], range[YMIN]};
    SetRange(current, false);
    InvalidateCache();
}

void CIIRDiagramObj::ApplyLimits(float minf, float maxf, float ming, float maxg, float minq_, float maxq_)
{
    minfreq = minf;
    maxfreq = maxf;
    ReinitAll(false);
    mingain = ming;
    maxgain = maxg;
    ReinitAll(false);
    minq = minq_;
    maxq = maxq_;
    ReinitAll(true);
    // The curves are sampled over the default range: when it changes, the
    // grid follows, so the curves reach the edges of what is shown.
    const float r[4] = {10.0f, 2.0f * maxf, maxg + 5.0f, ming - 5.0f};
    const bool regrid = !std::equal(r, r + 4, defrange);
    SetRange(r, true);
    SetRange(r, false);
    if (regrid)
        SetPointCount(pointcount);
    InvalidateCache();
}

bool CIIRDiagramObj::Init(uint32_t deviceId, const CInit& record)
{
    // A second Init (a refresh after a retarget) starts afresh: the bands'
    // subscriptions go with their curves.
    RemoveBand(-1);
    ClearGraphs(false);
    bands.clear();
    CBase::Init(deviceId, record);

    float scroll[4] = {5.0f, 100000.0f, 100.0f, -100.0f};
    SetLimits(scroll[XMIN], scroll[XMAX], scroll[YMIN], scroll[YMAX]);
    uselimits = true;
    ApplyLimits(kMinFreq, kMaxFreq, kMinGain, kMaxGain, kMinQ, kMaxQ);

    // The sum is drawn by its own record (its curve stays invisible), so red
    // goes where the bands' handle colour goes.
    AddFilter(SUMMATION, 1000.0f, 0.0f, 10.0f, QColor(255, 0, 0), QColor(127, 0, 0), true, -1, false);
    autorecompute = true;

    for (const char* key : {"Band", "VBand"}) {
        const bool draggable = std::string(key) == "Band";
        for (int i = 0; i < init.params.GetCount(); ++i) {
            if (init.params.GetKey(i) != key)
                continue;
            const std::optional<int64_t> b = ScanInt(init.params[i]);
            if (!b || *b < 0 || *b > MaxDescribedBand) {
                LogAt(LOG_DEBUG, std::string("CIIRDiagramObj::Init: ") + key + " '" + init.params[i] +
                                     "' is no band of 0 to 29: ignored");
                continue;
            }
            AddBand(static_cast<int>(*b), draggable);
        }
    }
    if (init.params.Has("Readonly"))
        SetReadOnly(true);
    SetPointCount(2048);
    ApplyNarrowRule();
    Refresh();
    return true;
}

bool CIIRDiagramObj::AddBand(int band, bool draggable)
{
    if (!HasSubscription())
        return false;
    // Negative bands would reach object numbers of other parameters, and
    // ids from NoCurveId on get no curve to draw.
    if (band < 0 || FilterId(band) >= NoCurveId)
        return false;
    if (FindBand(band))
        return false;
    const uint32_t dev = subscriptions.front().devId;
    for (int k = 0; k < 4; ++k)
        Subscribe(dev, init.id, static_cast<uint16_t>(FilterId(band) + k));
    // The diagram takes the handles' colour first and the curve's second.
    const int id = AddFilter(bandmag::IIR_BYPASS, 1000.0f, 10.0f, 10.0f, HandleColor(band), BandColor(band), true,
                             FilterId(band), draggable);
    bands.push_back({band, id, draggable});
    if (id < 0)
        LogAt(LOG_WARNING, "CIIRDiagramObj::AddBand: band " + std::to_string(band) + " has no curve in the diagram");
    else if (id != FilterId(band))
        LogAt(LOG_DEBUG,
              "CIIRDiagramObj::AddBand: band " + std::to_string(band) + " is drawn as id " + std::to_string(id));
    Refresh();
    return true;
}

bool CIIRDiagramObj::RemoveBand(int band)
{
    auto removeOne = [this](const Band& b) {
        if (b.id >= 0)
            RemoveFilter(b.id);
        if (HasSubscription()) {
            const uint32_t dev = subscriptions.front().devId;
            for (int k = 0; k < 4; ++k)
                Unsubscribe(dev, init.id, static_cast<uint16_t>(FilterId(b.band) + k));
            // The object's own parameter may be one of the band's: the
            // dispatcher holds a subscriber once, so it is registered again.
            const int own = init.sid - FilterId(b.band);
            if (own >= 0 && own < 4)
                RegisterAll();
        }
    };
    if (band >= 0) {
        auto it = std::find_if(bands.begin(), bands.end(), [band](const Band& b) { return b.band == band; });
        if (it == bands.end())
            return false;
        const Band b = *it;
        bands.erase(it);
        removeOne(b);
        return true;
    }
    while (!bands.empty()) {
        const Band b = bands.back();
        bands.pop_back();
        removeOne(b);
    }
    return true;
}

bool CIIRDiagramObj::HasBand(int band) const
{
    return HasSubscription() && FindBand(band) != nullptr;
}

const CIIRDiagramObj::Band* CIIRDiagramObj::FindBand(int band) const
{
    for (const Band& b : bands)
        if (b.band == band)
            return &b;
    return nullptr;
}

const CIIRDiagramObj::Band* CIIRDiagramObj::FindId(int id) const
{
    for (const Band& b : bands)
        if (b.id == id && id >= 0)
            return &b;
    return nullptr;
}

bool CIIRDiagramObj::Refresh()
{
    CDispatchBase* d = GetDispatcher();
    if (!HasSubscription() || !d)
        return false;
    const uint32_t dev = subscriptions.front().devId;
    if (!d->GetObjectList(dev))
        return false;
    auto intObject = [&](int objectNumber) {
        std::unique_ptr<ObjectO> o = d->CopyObject(dev, ObjectKey::Make(init.id, static_cast<uint16_t>(objectNumber)));
        return std::unique_ptr<ObjectT<int>>(
            dynamic_cast<ObjectT<int>*>(o.get()) ? static_cast<ObjectT<int>*>(o.release()) : nullptr);
    };

    // The limits of the parameters of the bands shown.
    float lim[6] = {kMinFreq, kMaxFreq, kMinGain, kMaxGain, kMinQ, kMaxQ};
    bool first[3] = {true, true, true};
    for (const Band& b : bands) {
        if (!d->CopyObject(dev, ObjectKey::Make(init.id, static_cast<uint16_t>(FilterId(b.band)))))
            continue;
        static constexpr float kScale[3] = {1.0f, 10.0f, 1000.0f};
        for (int k = 0; k < 3; ++k) {
            const std::unique_ptr<ObjectT<int>> o = intObject(FilterId(b.band) + 1 + k);
            if (!o)
                continue;
            const float lo = static_cast<float>(o->min()) / kScale[k];
            const float hi = static_cast<float>(o->max()) / kScale[k];
            if (first[k]) {
                lim[2 * k] = lo;
                lim[2 * k + 1] = hi;
                first[k] = false;
            } else {
                lim[2 * k] = std::min(lim[2 * k], lo);
                lim[2 * k + 1] = std::max(lim[2 * k + 1], hi);
            }
        }
    }
    // A device range the diagram cannot draw (empty, or no positive
    // frequency on the logarithmic axis) keeps the start values.
    if (!(lim[0] > 0.0f && lim[1] > lim[0]))
        lim[0] = kMinFreq, lim[1] = kMaxFreq;
    if (!(lim[3] > lim[2]))
        lim[2] = kMinGain, lim[3] = kMaxGain;
    if (!(lim[4] > 0.0f && lim[5] > lim[4]))
        lim[4] = kMinQ, lim[5] = kMaxQ;
    ApplyLimits(lim[0], lim[1], lim[2], lim[3], lim[4], lim[5]);

    // OnDispatch may add nothing to the list, but take a copy all the same.
    const auto subs = subscriptions;
    for (const DispatchSubscription& s : subs) {
        std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, s.Key());
        if (!o)
            continue;
        if (auto* i = dynamic_cast<ObjectT<int>*>(o.get()))
            OnDispatch(s.devId, *i, kRefresh);
        else if (auto* f = dynamic_cast<ObjectT<float>*>(o.get()))
            OnDispatch(s.devId, *f, kRefresh);
        else if (auto* c = dynamic_cast<ObjectT<char>*>(o.get()))
            OnDispatch(s.devId, *c, kRefresh);
    }
    IIRDiagramCtrl::Refresh();
    return true;
}

void CIIRDiagramObj::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    (void)devId;
    (void)flags;
    if (object.data.empty() || object.id != init.id || object.sid < 10)
        return;
    const int s = object.sid;
    const int k = (s - 10) % 4;
    const Band* b = FindBand((s - 10) / 4);
    if (!b || b->id < 0)
        return;
    const int id = b->id;
    const int band = b->band;
    const int v = object.data[0];
    switch (k) {
    case 0:
        // Only the band types: a record kind of the diagram's own (summation,
        // interpolation) from a device would turn the band into something else.
        if (!bandmag::IsBandType(v)) {
            LogAt(LOG_INFO, "CIIRDiagramObj::OnDispatch: band " + std::to_string(band) + " type " + std::to_string(v) +
                                " is no filter type: ignored");
            return;
        }
        ChangeType(id, v, true, false);
        IIRDiagram::GetTypeName(id, std::to_string(band + 1).c_str());
        break;
    case 1:
        SetFreq(id, static_cast<float>(v), true, false);
        break;
    case 2:
        SetGain(id, static_cast<float>(v) / 10.0f, true, false);
        break;
    default:
        SetQ(id, static_cast<float>(v) / 1000.0f, true, false);
        break;
    }
}

void CIIRDiagramObj::OnDispatch(uint32_t, ObjectT<float>&, uint32_t) {}

void CIIRDiagramObj::OnDispatch(uint32_t, ObjectT<char>&, uint32_t) {}

void CIIRDiagramObj::ParamChangeCB(int id, int code, uint32_t flags)
{
    if (!HasSubscription())
        return;
    const Band* b = FindId(id);
    if (!b)
        return;
    const int base = FilterId(b->band);
    const bool dragging = flags != 0;
    // A band the user takes hold of is a band in use: one still switched off
    // is switched on first (its curve shows, and the device hears it at once),
    // instead of a handle that moves values nobody hears.
    if (code >= 2 && code <= 4 && !IsReadOnly())
        if (CDispatchBase* d = GetDispatcher())
            SwitchBandOnForUser(*d, subscriptions.front().devId,
                                ObjectKey::Make(init.id, static_cast<uint16_t>(base + code - 1)));
    switch (code) {
    case 1:
        Write(base, GetType(id), dragging);
        break;
    case 2: {
        const int f = Scaled(GetFreq(id), 1);
        if (f < 10 || f > 100000)
            LogAt(LOG_WARNING, "CIIRDiagramObj::ParamChangeCB: ERROR FREQ=" + std::to_string(f));
        Write(
            base + 1,
            ClampToObject(base + 1, f, static_cast<int>(std::lround(minfreq)), static_cast<int>(std::lround(maxfreq))),
            dragging);
        break;
    }
    case 3: {
        const int g = Scaled(GetGain(id), 10);
        const float db = static_cast<float>(g) / 10.0f;
        if (db < -20.0f || db > 15.0f) {
            LogAt(LOG_WARNING,
                  "CIIRDiagramObj::ParamChangeCB: ERROR GAIN=" + NumberText::Fixed(static_cast<double>(db), 1));
        }
        Write(base + 2, ClampToObject(base + 2, g, Scaled(mingain, 10), Scaled(maxgain, 10)), dragging);
        break;
    }
    case 4: {
        const int q = Scaled(GetQ(id), 1000);
        Write(base + 3, ClampToObject(base + 3, q, Scaled(minq, 1000), Scaled(maxq, 1000)), dragging);
        break;
    }
    default:
        break;
    }
}

int CIIRDiagramObj::ClampToObject(int objectNumber, int value, int lo, int hi)
{
    if (CDispatchBase* d = GetDispatcher()) {
        const uint32_t key = ObjectKey::Make(init.id, static_cast<uint16_t>(objectNumber));
        std::unique_ptr<ObjectO> o = d->CopyObject(subscriptions.front().devId, key);
        if (const auto* i = dynamic_cast<const ObjectT<int>*>(o.get())) {
            lo = i->min();
            hi = i->max();
        }
    }
    if (lo > hi)
        std::swap(lo, hi);
    return std::clamp(value, lo, hi);
}

void CIIRDiagramObj::Write(int objectNumber, int value, bool dragging)
{
    CDispatchBase* d = GetDispatcher();
    if (!d || !HasSubscription() || IsReadOnly())
        return;
    const uint32_t key = ObjectKey::Make(init.id, static_cast<uint16_t>(objectNumber));
    d->SetValue<int>(subscriptions.front().devId, &key, {value}, dragging ? kDragging : 0u,
                     static_cast<CDispatchObject0*>(static_cast<CBase*>(this)));
}

const char* CIIRDiagramObj::GetText()
{
    titleText = title.toStdString();
    return titleText.c_str();
}

int CIIRDiagramObj::SetLabel(const std::string& text)
{
    title = QString::fromStdString(text);
    InvalidateCache();
    return 0;
}

void CIIRDiagramObj::SetReadOnly(bool ro)
{
    CObjectBase0::SetReadOnly(ro);
    SetEditable(!ro);
    // Only handles that can be grabbed are drawn as squares.
    for (const Band& b : bands)
        SetGraphHandleSize(b.id, !ro && b.draggable ? 12 : 1);
    InvalidateCache();
}
