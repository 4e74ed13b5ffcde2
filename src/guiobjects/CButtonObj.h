#pragma once
// A push button bound to a device parameter: a press writes a fixed value, a
// fixed list of values, or one step from the value held, optionally after a
// fixed pre-press value. Values received only replace the value held (from
// which steps start); the button's look never shows the parameter.
//
// Its looks come from the description: plain colours or numbered picture
// sets per visual state, a picture on the face, the caption colour.

#include "guiobjects/CControlObj.h"
#include "guiobjects/FocusableButton.h"

#include <QFontInfo>

#include <vector>

// "color1".."color4": the text read as C strtol with base 0 reads it
// (blanks, sign, 0x and leading-0 octal; no number gives 0; out of range
// the nearest end), clamped to 32 bits and taken as 0xRRGGBB.
QColor ButtonColorFromText(const std::string& text);

template <class T> class CButtonObj : public CControlObj<FocusableButton, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CButtonObj();
    // Silenced before its own members and bases go (see CControlObj).
    ~CButtonObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CButtonObj* Clone() override
    {
        auto* o = new CButtonObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "BUTTON"; }
    // The caption follows the zoom from its unzoomed height.
    void SetZoom(float factor) override;

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        button->setText(QString::fromStdString(text));
        return 0;
    }
    void SetReadOnly(bool ro) override
    {
        CObjectBase0::SetReadOnly(ro);
        button->setEnabled(!ro);
    }
    T GetValue() override { return value; }
    // Holds the value and writes it to element elem; the look does not change.
    void SetValue(T v) override
    {
        value = v;
        this->SendAt(VT::Raw(v));
    }
    T GetMax() override { return maximum; }
    void SetMax(T v) override { maximum = v; }
    T GetMin() override { return minimum; }
    void SetMin(T v) override { minimum = v; }

    // The press handler (a press released over the button).
    void OnPress();

    T value{};
    T minimum{};
    T maximum = VT::One();
    T pressValue = VT::One();
    T prePress{};
    std::vector<T> valueList;
    bool hasPrePress = false;
    FocusableButton* button = nullptr;
    FocusableButtonStyle style;
    float zoom = 1.0f;
    int fontSize = 13; // caption pixel height at zoom 1

private:
    // The whole list as the element vector of the first subscription's data object.
    void SendList();
    void ApplyFont();
};

extern template class CButtonObj<char>;
extern template class CButtonObj<int>;
extern template class CButtonObj<float>;
extern template class CButtonObj<spec_dataobj::gain>;
extern template class CButtonObj<spec_dataobj::quali>;
extern template class CButtonObj<spec_dataobj::temp>;
extern template class CButtonObj<spec_dataobj::voltage>;
extern template class CBaseT<FocusableButton>;
VELTANO_CONTROL_INSTANCES(extern, FocusableButton)
