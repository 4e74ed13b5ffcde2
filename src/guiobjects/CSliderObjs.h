#pragma once
// Sliders bound to element elem of a device parameter: the image fader
// (`CSlider2Obj`, keywords "SLIDER2" and "SLIDER") and the drawn slider
// (`CSliderObj`). They show the element in whole display units (a gain
// slider moved to 7 means 7 dB and writes 70) and write once per user move.
//
// Init puts the start value 50, the range 0..100 and the drawn slider's marks
// in place before it pulls the parameter, so the data object's value and
// range and "SetMin"/"SetMax" are what the slider shows afterwards.

#include "controls/CSlider.h"
#include "controls/CSliderCtrl.h"
#include "guiobjects/CControlObj.h"

#include <QImage>

// The image slider's default pictures, looked up in the image cache (the
// program loads them at start).
inline constexpr const char* SLIDER_THUMB_IMAGE = "Grafik/Slider_button.png";
inline constexpr const char* SLIDER_THUMB2_IMAGE = "Grafik/Slider_button2.png";
inline constexpr const char* SLIDER_BACK_IMAGE = "Grafik/Slider_back.png";
inline constexpr const char* SLIDER_BACK2_IMAGE = "Grafik/Slider_back2.png";

// What both slider classes share over their control X (CSlider or CSliderCtrl).
template <class X, class T> class CSliderObjBase : public CControlObj<X, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CSliderObjBase()
    {
        slider = this;
        slider->SetRange(0, 100);
        slider->SetData(0);
        slider->WhenAction = [this] { OnAction(); };
    }
    ~CSliderObjBase() override { this->StopDispatch(); }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override
    {
        (void)devId;
        this->TakeMarkAndRange(object, flags);
        U element{};
        if (!this->ElementAt(object, element))
            return;
        slider->SetData(WholeOf(VT::FromRaw(element)));
    }

    // The element's name is shown nowhere on a slider.
    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    // A read-only slider cannot be moved and sends nothing.
    void SetReadOnly(bool ro) override
    {
        CObjectBase0::SetReadOnly(ro);
        slider->SetEditable(!ro);
    }
    T GetValue() override { return VT::FromWhole(slider->GetData()); }
    // Shows the value, then writes it to element elem.
    void SetValue(T v) override
    {
        slider->SetData(WholeOf(v));
        this->SendAt(VT::Raw(v));
    }
    T GetMax() override { return VT::FromWhole(slider->GetMax()); }
    void SetMax(T v) override { slider->SetRange(slider->GetMin(), WholeOf(v)); }
    T GetMin() override { return VT::FromWhole(slider->GetMin()); }
    void SetMin(T v) override { slider->SetRange(WholeOf(v), slider->GetMax()); }

    // The slider's action: its whole value in display units, in the value type.
    void OnAction() { SetValue(VT::FromShown(static_cast<double>(slider->GetData()))); }

    // v in whole display units, truncated toward zero.
    static int WholeOf(T v) { return SaturateInt32(SaturateInt64(VT::Shown(v))); }

    X* slider = nullptr;
};

template <class T> class CSlider2Obj : public CSliderObjBase<CSliderCtrl, T> {
public:
    ~CSlider2Obj() override { this->StopDispatch(); }
    bool Init(uint32_t deviceId, const CInit& record) override;
    CSlider2Obj* Clone() override
    {
        auto* o = new CSlider2Obj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "SLIDER2"; }
    // The slider takes the size of its background picture, so the pictures
    // grow with the screen's zoom as the rectangles of the other objects do.
    void SetZoom(float factor) override;

    // The pictures the slider draws (it only points at them), at the zoom.
    QImage thumb[2];
    QImage back[2];

private:
    QImage Param(const CInit& r, const char* name);
    void SetPair(QImage (&pair)[2], QImage (&design)[2], const QImage& first, const QImage& second,
                 int (CSliderCtrl::*set)(const QImage*, const QImage*));
    // Hands the control the pair's pictures scaled by the zoom.
    void ApplyPair(QImage (&pair)[2], const QImage (&design)[2], int (CSliderCtrl::*set)(const QImage*, const QImage*));

    // The pictures as the description named them, at zoom 1.
    QImage designThumb[2];
    QImage designBack[2];
    float zoom = 1.0f;
};

template <class T> class CSliderObj : public CSliderObjBase<CSlider, T> {
public:
    ~CSliderObj() override { this->StopDispatch(); }
    bool Init(uint32_t deviceId, const CInit& record) override;
    CSliderObj* Clone() override
    {
        auto* o = new CSliderObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "SLIDER"; }
};

extern template class CSlider2Obj<char>;
extern template class CSlider2Obj<int>;
extern template class CSlider2Obj<float>;
extern template class CSlider2Obj<spec_dataobj::gain>;
extern template class CSlider2Obj<spec_dataobj::quali>;
extern template class CSlider2Obj<spec_dataobj::temp>;
extern template class CSlider2Obj<spec_dataobj::voltage>;
extern template class CSliderObj<char>;
extern template class CSliderObj<int>;
extern template class CSliderObj<float>;
extern template class CSliderObj<spec_dataobj::gain>;
extern template class CSliderObj<spec_dataobj::quali>;
extern template class CSliderObj<spec_dataobj::temp>;
extern template class CSliderObj<spec_dataobj::voltage>;
extern template class CBaseT<CSliderCtrl>;
VELTANO_CONTROL_INSTANCES(extern, CSliderCtrl)
extern template class CBaseT<CSlider>;
VELTANO_CONTROL_INSTANCES(extern, CSlider)
VELTANO_VALUE_INSTANCES(extern, CSliderObjBase, CSliderCtrl)
VELTANO_VALUE_INSTANCES(extern, CSliderObjBase, CSlider)
