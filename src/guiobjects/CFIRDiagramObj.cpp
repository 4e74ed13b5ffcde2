#include "guiobjects/CFIRDiagramObj.h"

#include "guiobjects/DiagramObjectPull.h"
#include "guiobjects/LogPos.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <climits>
#include <cmath>

CFIRDiagramObj::CFIRDiagramObj() : CBandDiagramObjT("FIRDiagram", "Freq [Hz]", "Gain [dB]", true)
{
    control->pointcallback = [this](int id) { OnResponseChanged(id); };
}

CFIRDiagramObj::~CFIRDiagramObj()
{
    StopDispatch();
    control->pointcallback = nullptr;
}

void CFIRDiagramObj::SetLimits(float flo, float fhi, float glo, float ghi, float qlo, float qhi)
{
    SetBandLimits(*control, flo, fhi, glo, ghi, qlo, qhi);
}

void CFIRDiagramObj::SetVisibleRange(bool asDefault)
{
    const float r[4] = {static_cast<float>(std::min(xFrom, xTo)), static_cast<float>(std::max(xFrom, xTo)),
                        static_cast<float>(std::max(yFrom, yTo)), static_cast<float>(std::min(yFrom, yTo))};
    control->SetRange(r, asDefault);
}

bool CFIRDiagramObj::Init(uint32_t deviceId, const CInit& record)
{
    responseId = -1;
    shownY_.clear();
    StartInit(deviceId, record);

    SetLimits(10.0f, 240000.0f, GAIN_LO, GAIN_HI, Q_LO, Q_HI);
    RestoreResponse();
    control->SetLimits(static_cast<float>(xFrom), static_cast<float>(xTo), static_cast<float>(yFrom),
                       static_cast<float>(yTo));
    SetVisibleRange(true);
    taps = 256;
    if (init.params.Has("Taps")) {
        const auto n = ScanBandNumber(init.params.Get("Taps"));
        taps = n ? *n : INT_MIN;
    }
    responseId = control->AddFilter(FilterDiagramBase::LINREDUCT, 48000.0f, 0.0f, static_cast<float>(taps),
                                    QColor(0, 255, 255), QColor(0, 127, 127), true, -1, true);
    Subscribe(deviceId, init.id, MAGNITUDE_SID);
    return FinishInit(20.0f, false, 64);
}

bool CFIRDiagramObj::AddBand(int band)
{
    return ShowFilterBand(band, [this](const QColor& colour, const QColor& second, int s) {
        return control->AddFilter(FilterDiagramBase::BYPASS, 1000.0f, 10.0f, 10.0f, colour, second, false, s, true);
    });
}

bool CFIRDiagramObj::Refresh()
{
    if (!LimitBandsByDevice(FREQ_LO, FREQ_HI, GAIN_LO, GAIN_HI, Q_LO, Q_HI))
        return false;
    RestoreResponse();
    SetVisibleRange(true);
    PullValues();
    return true;
}

void CFIRDiagramObj::RestoreResponse()
{
    // Re-applying the records' types (after every limit) lays the response
    // record out afresh on the diagram's own grid: put back the points of the
    // response held, or the taps' grid before any response arrived.
    if (!control->GetGraph(responseId))
        return;
    if (length != 0) {
        RebuildPoints();
        ShowMagnitudes();
    } else {
        control->SetReduceGrid(responseId, 48000, taps);
        shownY_.clear();
    }
}

void CFIRDiagramObj::RebuildPoints()
{
    DiagramGraph* r = control->GetGraph(responseId);
    if (!r)
        return;
    r->points.resize(static_cast<size_t>(length / 2), DiagramPoint(0.0f, 0.0f));
    if (length != 0) {
        const float rate = static_cast<float>(sampleRate);
        for (size_t k = 0; k < r->points.size(); ++k) {
            r->points[k].x = rate * static_cast<float>(k) / static_cast<float>(length);
            r->points[k].y = 0.0f;
        }
    }
    shownY_.assign(r->points.size(), std::nanf(""));
    control->InvalidateCache();
    control->update();
}

void CFIRDiagramObj::ShowMagnitudes()
{
    DiagramGraph* r = control->GetGraph(responseId);
    if (!r)
        return;
    const size_t n = std::min(r->points.size(), magnitudes.size());
    shownY_.resize(r->points.size(), std::nanf(""));
    for (size_t k = 0; k < n; ++k) {
        const float m = magnitudes[k];
        float y = FLOOR_DB;
        if (m > 0.0f) {
            const float db = static_cast<float>(20.0 * std::log10(static_cast<double>(m)));
            if (db >= FLOOR_DB)
                y = db;
        }
        r->points[k].y = y;
        shownY_[k] = y;
    }
    control->InvalidateCache();
    control->update();
}

int CFIRDiagramObj::TakeInt(uint32_t key, int v)
{
    const int i = ObjectKey::Id(key);
    const int s = ObjectKey::Sid(key);
    if (i == init.id) {
        if (s == 0) {
            control->LinkCurve(responseId, -1);
            return 0;
        }
        if (s == 1) {
            if (v >= 9600 && v <= 200000 && v != sampleRate) {
                sampleRate = v;
                // The points move with the rate at once, not only at the next
                // change of the response's length.
                if (length != 0) {
                    RebuildPoints();
                    ShowMagnitudes();
                }
            }
            return 0;
        }
        if (s == 2 || s == 3)
            return 0;
    }
    return ApplyBandValue(*control, s, v) ? 0 : -1;
}

void CFIRDiagramObj::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    (void)devId;
    (void)flags;
    lastResult_ = 0;
    if (object.GetKey() != ObjectKey::Make(init.id, MAGNITUDE_SID) || object.data.empty())
        return;
    const size_t before = magnitudes.size();
    magnitudes = object.data;
    if (magnitudes.size() != before) {
        length = static_cast<int>(std::min<size_t>(magnitudes.size(), INT_MAX / 2) * 2);
        RebuildPoints();
    }
    ShowMagnitudes();
}

void CFIRDiagramObj::ParamChangeCB(int id, int code, uint32_t button)
{
    WriteBandHandle(*static_cast<CBase*>(this), *control, bands, id, code, button);
}

void CFIRDiagramObj::OnResponseChanged(int id)
{
    if (subscriptions.empty() || id != responseId)
        return;
    const DiagramGraph* r = control->GetGraph(responseId);
    CDispatchBase* d = GetDispatcher();
    if (!r || !d)
        return;
    // Points the user left alone keep the magnitude held for them (a 0 or a
    // negative one stays what it was instead of coming back from the floor).
    std::vector<float> out(r->points.size());
    for (size_t k = 0; k < out.size(); ++k) {
        const float y = r->points[k].y;
        if (k < magnitudes.size() && k < shownY_.size() && y == shownY_[k])
            out[k] = magnitudes[k];
        else
            out[k] = static_cast<float>(std::pow(10.0, static_cast<double>(y * 0.05f)));
    }
    const DispatchSubscription& first = subscriptions.front();
    const uint32_t key = ObjectKey::Make(first.id, MAGNITUDE_SID);
    d->SetValue<float>(first.devId, &key, out, 0u, static_cast<CDispatchObject0*>(static_cast<CBase*>(this)));
}
