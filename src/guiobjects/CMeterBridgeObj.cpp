#include "guiobjects/CMeterBridgeObj.h"

#include "guiobjects/CMeterObj.h"

#include <charconv>

namespace {

// The shortest text that reads back as the same single-precision value:
// step values are computed in single precision, and -0.3 dB is written so.
QString StepText(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

} // namespace

template <class T> void CMeterBridgeObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->SetErrorMark(flags);
    if (flags & DF_REFRESH) {
        const double lo = VT::Shown(VT::FromRaw(object.min()));
        const double hi = VT::Shown(VT::FromRaw(object.max()));
        bridge->Scale().SetRange(lo, hi);
        bridge->Scale().SetValue(bridge->Scale().GetMin());
        for (int i = 0; i < bridge->GetLevelCount(); ++i)
            bridge->Level(i).SetRange(lo, hi);
    }
    const int count = object.GetCount();
    if (this->elem < 0 || this->elem >= count)
        return;
    for (int i = 0; i < bridge->GetLevelCount() && i < count; ++i)
        bridge->Level(i).SetValue(VT::Shown(VT::FromRaw(object.data[static_cast<size_t>(i)])));
}

template <class T> void CMeterBridgeObj<T>::SetValue(T v)
{
    const auto& subs = this->GetSubscriptions();
    CDispatchBase* d = this->GetDispatcher();
    if (subs.empty() || !d)
        return;
    const DispatchSubscription s = subs.front();
    const uint32_t key = s.Key();
    const std::vector<U> values(static_cast<size_t>(bridge->GetLevelCount()), VT::Raw(v));
    d->SetValue<U>(s.devId, &key, values, 0, static_cast<CDispatchObject0*>(static_cast<CBase*>(this)));
}

template <class T> bool CMeterBridgeObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    CMeter& scale = bridge->Scale();
    if (const int i = r.params.Find("Steps"); i >= 0) {
        for (int m = 0; m < bridge->GetLevelCount(); ++m)
            bridge->Level(m).SetStepMode(true).SetEqualSteps(true);
        scale.SetStepMode(true).SetEqualSteps(true);
        const std::vector<double> values = ReadStepValues<T>(r, r.params[i]);
        for (int m = 0; m < bridge->GetLevelCount(); ++m) {
            CMeter& level = bridge->Level(m);
            if (!values.empty())
                level.SetSteps(values, true);
            // The level meters carry no label of their own.
            if (level.marks.empty())
                level.marks.emplace_back();
            level.marks[0].value = 0.0;
            level.marks[0].text = " ";
            level.RefreshLayout();
        }
        scale.SetSteps(values, true);
        // In equal-step mode a mark's value is a step index: the first value
        // written stands at the top step.
        const int n = static_cast<int>(values.size());
        scale.marks.clear();
        for (int k = 0; k < n; ++k)
            scale.marks.emplace_back(static_cast<double>(n - 1 - k), StepText(values[static_cast<size_t>(k)]),
                                     QColor(255, 0, 0));
        scale.RefreshLayout();
    }
    if (auto h = ReadIntParam(r, "SetFontHeight")) {
        // Heights outside 1..199 would give an invisible or a page-high scale.
        if (*h >= 1 && *h <= 199) {
            QFont f = scale.GetFont();
            f.setPixelSize(*h);
            scale.SetFont(f);
            scale.RefreshLayout();
        } else {
            LogParamIgnored(r, "SetFontHeight", std::to_string(*h) + " lies outside 1..199: the height is kept");
        }
    }
    return true;
}

template class CMeterBridgeObj<char>;
template class CMeterBridgeObj<int>;
template class CMeterBridgeObj<float>;
template class CMeterBridgeObj<spec_dataobj::gain>;
template class CMeterBridgeObj<spec_dataobj::quali>;
template class CMeterBridgeObj<spec_dataobj::temp>;
template class CMeterBridgeObj<spec_dataobj::voltage>;
template class CBaseT<MeterBridge>;
VELTANO_CONTROL_INSTANCES(, MeterBridge)
