#include "guiobjects/CMeterObj.h"

#include "guiobjects/GuiXml.h"

template <class T> std::vector<double> ReadStepValues(const CInit& record, const std::string& text)
{
    std::vector<double> values;
    size_t at = 0;
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string piece = text.substr(at, comma - at);
        at = comma + 1;
        if (piece.empty())
            continue;
        if (auto v = ScanValue<T>(piece))
            values.push_back(ValueTraits<T>::Shown(*v));
        else
            LogParamIgnored(record, "Steps", "piece \"" + GuiXml::EscapeText(piece) + "\" holds no number: left out");
    }
    return values;
}

template <class T> CMeterObj<T>::CMeterObj()
{
    meter = this;
    meter->SetRange(0.0, 100.0);
    meter->SetOrientation(true);
    meter->ShowValueText(false);
    meter->WhenAction = [this] { OnAction(); };
}

template <class T> void CMeterObj<T>::OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags)
{
    (void)devId;
    this->TakeMarkAndRange(object, flags);
    U element{};
    if (!this->ElementAt(object, element))
        return;
    meter->SetData(VT::Shown(VT::FromRaw(element)));
    const int count = object.GetCount();
    if (count < 2)
        return;
    // The other elements of the parameter stand beside the bar as markers,
    // one hue per element, eight hues in turn.
    if (static_cast<int>(meter->marks.size()) != count - 1) {
        meter->marks.clear();
        for (int k = 0; k < count - 1; ++k)
            meter->marks.emplace_back(0.0, QString(),
                                      QColor::fromHsvF(static_cast<float>(k % 8) * 45.0f / 360.0f, 1.0f, 1.0f));
        meter->RefreshLayout();
    }
    size_t k = 0;
    for (int i = 0; i < count; ++i) {
        if (i == this->elem)
            continue;
        double shown = VT::Shown(VT::FromRaw(object.data[static_cast<size_t>(i)]));
        if constexpr (std::is_same_v<U, int>)
            shown = static_cast<double>(static_cast<float>(shown));
        if (k < meter->marks.size())
            meter->marks[k].value = shown;
        ++k;
    }
    meter->update();
}

template <class T> bool CMeterObj<T>::Init(uint32_t deviceId, const CInit& record)
{
    // No threshold marks of the control's own: markers come from the data.
    meter->marks.clear();
    this->InitCommon(deviceId, record);
    const CInit& r = this->init;
    if (r.params.Has("Horizontal"))
        meter->SetOrientation(false);
    if (const int i = r.params.Find("Steps"); i >= 0) {
        meter->SetStepMode(true);
        meter->SetEqualSteps(true);
        const std::vector<double> steps = ReadStepValues<T>(r, r.params[i]);
        if (!steps.empty())
            meter->SetSteps(steps, true);
    }
    if (r.params.Has("IncDecToSteps"))
        meter->SetIncDecToSteps(true);
    meter->RefreshLayout();
    return true;
}

#define VELTANO_METER_OBJ(T)                                                                                           \
    template class CMeterObj<T>;                                                                                       \
    template std::vector<double> ReadStepValues<T>(const CInit&, const std::string&);
VELTANO_METER_OBJ(char)
VELTANO_METER_OBJ(int)
VELTANO_METER_OBJ(float)
VELTANO_METER_OBJ(spec_dataobj::gain)
VELTANO_METER_OBJ(spec_dataobj::quali)
VELTANO_METER_OBJ(spec_dataobj::temp)
VELTANO_METER_OBJ(spec_dataobj::voltage)
template class CBaseT<CMeter>;
VELTANO_CONTROL_INSTANCES(, CMeter)
