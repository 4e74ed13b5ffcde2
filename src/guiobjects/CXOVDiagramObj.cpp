#include "guiobjects/CXOVDiagramObj.h"

#include "guiobjects/DiagramObjectPull.h"
#include "guiobjects/LogPos.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <cmath>

CXOVDiagramObj::CXOVDiagramObj()
    : CBaseT<XOverDiagramCtrl>(), CDispatchObject<int>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this))),
      CDispatchObject<float>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this))),
      CDispatchObject<char>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this))), control(this)
{
    control->SetListener([this](int id, int code, uint32_t button) { ParamChangeCB(id, code, button); });
    control->title = "XOverDiagram";
    control->xcaption = "Freq [Hz]";
    control->ycaption = "Gain [dB]";
    control->DiagramAxes::SetLogX(true);
    control->DiagramAxes::SetLogY(false);
}

CXOVDiagramObj::~CXOVDiagramObj()
{
    // No value may land in the diagram while it goes, and no drag may write.
    StopDispatch();
    control->SetListener(nullptr);
}

CXOVDiagramObj* CXOVDiagramObj::Clone()
{
    auto* o = new CXOVDiagramObj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

void CXOVDiagramObj::SetLimits(float flo, float fhi, float glo, float ghi, float qlo, float qhi)
{
    SetBandLimits(*control, flo, fhi, glo, ghi, qlo, qhi);
}

void CXOVDiagramObj::SetVisibleRange(bool asDefault)
{
    const float r[4] = {10.0f, 2.0f * control->maxfreq, 5.0f, -60.0f};
    control->SetRange(r, asDefault);
}

bool CXOVDiagramObj::Init(uint32_t deviceId, const CInit& record)
{
    control->ClearGraphs(false);
    bands.clear();
    // A second Init starts afresh instead of doubling every subscription.
    if (IsAttached())
        UnregisterAll();
    subscriptions.clear();
    CBase::Init(deviceId, record);

    SetLimits(FREQ_LO, FREQ_HI, GAIN_LO, GAIN_HI, Q_LO, Q_HI);
    control->SetLimits(5.0f, 100000.0f, -100.0f, 100.0f);
    SetVisibleRange(true);
    QColor dark(127, 0, 0), red(255, 0, 0);
    control->AddFilter(FilterDiagramBase::SUMMATION, 1000.0f, 0.0f, 10.0f, dark, red, true, -1);
    control->autorecompute = true;

    ApplyBandDiagramParams(
        init, *control, MAX_BAND, 20.0f, false, [this](int b) { return AddBand(b); },
        [this](bool ro) { SetReadOnly(ro); });
    control->SetPointCount(512);
    Refresh();
    return true;
}

bool CXOVDiagramObj::AddBand(int band)
{
    const int s = SubscribeFilterBand(*static_cast<CBase*>(this), init.id, bands, band);
    if (s < 0)
        return false;
    QColor colour, second;
    BandColours(band, colour, second);
    const int id = control->AddFilter(FilterDiagramBase::BYPASS, 1000.0f, 0.0f, 10.0f, colour, second, false, s);
    bands.push_back(id);
    Refresh();
    return true;
}

bool CXOVDiagramObj::Refresh()
{
    CDispatchBase* d = GetDispatcher();
    if (subscriptions.empty() || !d)
        return false;
    std::unique_ptr<ObjectList> list = d->CopyObjectList(subscriptions.front().devId);
    if (!list)
        return false;
    rangeFlags[0] = rangeFlags[1] = rangeFlags[2] = true;
    float lo[3] = {FREQ_LO, GAIN_LO, Q_LO};
    float hi[3] = {FREQ_HI, GAIN_HI, Q_HI};
    const float scale[3] = {1.0f, 10.0f, 1000.0f};
    for (const int s : bands) {
        if (!list->Find(ObjectKey::Make(init.id, static_cast<uint16_t>(s))))
            continue;
        for (int k = 0; k < 3; ++k) {
            const auto* o = list->FindT<int>(ObjectKey::Make(init.id, static_cast<uint16_t>(s + 1 + k)));
            if (!o || typeid(*o) != typeid(ObjectT<int>))
                continue;
            const float a = static_cast<float>(static_cast<double>(o->min()) / scale[k]);
            const float b = static_cast<float>(static_cast<double>(o->max()) / scale[k]);
            if (rangeFlags[k]) {
                lo[k] = a;
                hi[k] = b;
                rangeFlags[k] = false;
            } else {
                lo[k] = std::min(lo[k], a);
                hi[k] = std::max(hi[k], b);
            }
        }
    }
    SetLimits(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
    SetVisibleRange(true);
    PullDiagramValues(*this, *this, *this, *this);
    return true;
}

void CXOVDiagramObj::OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags)
{
    (void)devId;
    (void)flags;
    lastResult_ = -1;
    if (object.data.empty())
        return;
    const int v = object.data.front();
    const int s = ObjectKey::Sid(object.GetKey());
    const int d = s - 10;
    const int b = d / 4;
    const int p = d - 4 * b;
    const int t = 4 * b + 10;
    if (p < 0)
        return;
    switch (p) {
    case 0:
        control->ChangeType(t, v, true, false);
        control->GetTypeName(t, std::to_string(b + 1).c_str());
        break;
    case 1:
        control->SetFreq(t, static_cast<float>(v), true, false);
        break;
    case 2:
        // Tenths in floating point: -35 is -3.5 dB, not -3.
        control->SetGain(t, static_cast<float>(v / 10.0), true, false);
        break;
    default:
        control->SetQ(t, static_cast<float>(v / 1000.0), true, false);
        break;
    }
    lastResult_ = 0;
}

void CXOVDiagramObj::OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}

void CXOVDiagramObj::OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags)
{
    (void)devId;
    (void)object;
    (void)flags;
}

void CXOVDiagramObj::ParamChangeCB(int id, int code, uint32_t button)
{
    WriteBandHandle(*static_cast<CBase*>(this), *control, bands, id, code, button);
}

const char* CXOVDiagramObj::GetText()
{
    return DiagramTitleText(*control, titleText_);
}

int CXOVDiagramObj::SetLabel(const std::string& text)
{
    SetDiagramTitle(*control, text);
    return 0;
}

void CXOVDiagramObj::SetReadOnly(bool ro)
{
    CObjectBase0::SetReadOnly(ro);
    control->SetEditable(!ro);
    if (ro) {
        control->setEnabled(false);
        control->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    } else {
        control->setEnabled(true);
        control->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
}
