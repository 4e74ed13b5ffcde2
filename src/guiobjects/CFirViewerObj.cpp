#include "guiobjects/CFirViewerObj.h"

#include "controls/engine/CFirSpectrum.h"
#include "guiobjects/DiagramObjectPull.h"
#include "model/ObjectKey.h"

#include <algorithm>

CFirViewerObj::CFirViewerObj()
    : CBaseT<CDiagram>(), CDispatchObject<int>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this))),
      CDispatchObject<float>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this))),
      CDispatchObject<char>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this))), control(this)
{
    control->title = "FIRDiagram";
    control->xcaption = "Freq [Hz]";
    control->ycaption = "Gain [dB]";
    control->SetLogX(true);
    control->SetLogY(false);
}

CFirViewerObj::~CFirViewerObj()
{
    StopDispatch();
}

CFirViewerObj* CFirViewerObj::Clone()
{
    auto* o = new CFirViewerObj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

bool CFirViewerObj::Init(uint32_t deviceId, const CInit& record)
{
    if (IsAttached())
        UnregisterAll();
    subscriptions.clear();
    CBase::Init(deviceId, record);
    // The device's rate sets the bin width; recorded after the element's own
    // key, which stays the first subscription.
    AddSubscription(deviceId, RATE_ID, RATE_SID);
    Refresh();
    control->SetLimits(static_cast<float>(std::min(xFrom, xTo)), static_cast<float>(std::max(xFrom, xTo)),
                       static_cast<float>(std::min(yFrom, yTo)), static_cast<float>(std::max(yFrom, yTo)));
    const float r[4] = {static_cast<float>(xFrom), static_cast<float>(xTo), static_cast<float>(yTo),
                        static_cast<float>(yFrom)};
    control->SetRange(r, false);
    control->update();
    return true;
}

bool CFirViewerObj::Refresh()
{
    PullDiagramValues(*this, *this, *this, *this);
    return true;
}

void CFirViewerObj::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    (void)devId;
    (void)flags;
    if (object.GetKey() != ObjectKey::Make(RATE_ID, RATE_SID) || object.data.empty())
        return;
    const int v = object.data.front();
    if (v < 9600 || v > 200000 || v == sampleRate)
        return;
    sampleRate = v;
    if (!coefficients_.empty())
        Draw();
}

void CFirViewerObj::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    (void)devId;
    (void)flags;
    if (object.data.empty())
        return;
    coefficients_ = object.data;
    Draw();
}

void CFirViewerObj::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}

std::vector<float> CFirViewerObj::ResponseDb(const std::vector<float>& coefficients, int rate, float& binWidth)
{
    binWidth = 0.0f;
    if (coefficients.empty())
        return {};
    CFirBuffer input(rate);
    input.Assign(coefficients);
    input.SetRate(rate);
    CFirSpectrum fft;
    if (fft.Forward(input, 0, -1) != 0)
        return {};
    CFirBuffer half(rate);
    fft.Magnitude(half, true);
    half.ToDb(20.0f);
    binWidth = half.GetBinWidth();
    return half.samples;
}

void CFirViewerObj::Draw()
{
    control->ClearGraphs(true);
    float step = 0.0f;
    const std::vector<float> db = ResponseDb(coefficients_, sampleRate, step);
    // Point i at i * bin width; point 0 (0 Hz) has no place on the logarithmic
    // axis and is left out of the drawing by the diagram.
    const int id = control->AddGraph(db.data(), static_cast<int>(db.size()), step, QColor(0, 0, 255), 1, true, 0);
    control->SetGraphName(id, "FFT");
}
