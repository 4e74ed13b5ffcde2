#pragma once
// A button that steps through states listed in the description ("AddVal"),
// each standing for one value of the parameter. A received value shows the
// first state holding it; a click moves to the next state and writes its
// value. The face comes from the object's own style: colours ("color1" ..
// "color4") and numbered pictures ("Stylepath") per visual state, and a
// picture per state ("Imagepath").

#include "controls/NStateButton.h"
#include "guiobjects/CControlObj.h"
#include "guiobjects/FocusableButton.h"

// The n-state button painting its face from a style the object owns.
class NStateFaceButton : public MyNStateButton {
public:
    using MyNStateButton::MyNStateButton;
    // The style stays the caller's and must outlive the button. Null: the
    // platform's standard face.
    void SetStyle(const FocusableButtonStyle* style)
    {
        style_ = style;
        update();
    }
    const FocusableButtonStyle* GetStyle() const { return style_; }
    // The visual state painted now: normal, hot, pressed or disabled.
    int LookIndex() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const FocusableButtonStyle* style_ = nullptr;
};

template <class T> class CNStateButtonObj : public CControlObj<NStateFaceButton, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CNStateButtonObj();
    ~CNStateButtonObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CNStateButtonObj* Clone() override
    {
        auto* o = new CNStateButtonObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "NSTATEBUTTON"; }
    void SetZoom(float factor) override { zoom = factor; }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    // The element's name is not shown: the states carry their own labels.
    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    // A read-only button cannot be stepped and writes nothing.
    void SetReadOnly(bool ro) override
    {
        CObjectBase0::SetReadOnly(ro);
        button->SetEditable(!ro);
        button->setEnabled(!ro);
    }
    // The value of the state shown; 0 when none is.
    T GetValue() override;
    // Shows the state holding v and writes v.
    void SetValue(T v) override
    {
        button->SetData(StateKey(v));
        this->SendAt(VT::Raw(v));
    }
    // The states are the range: no range of its own.
    T GetMax() override { return GetValue(); }
    void SetMax(T) override {}
    T GetMin() override { return GetValue(); }
    void SetMin(T) override {}
    // The states come from "AddVal" in Init only.
    void AddValue(T, const std::string&) override {}

    // The key a state of value v gets, and the one a received v is looked up
    // with: one computation for both, so equality of doubles finds the state.
    static QVariant StateKey(T v) { return QVariant(VT::Shown(v)); }

    // The click handler: the value of the state now shown.
    void OnAction();

    FocusableButtonStyle buttonStyle;
    NStateFaceButton* button = nullptr;
    float zoom = 1.0f;
};

extern template class CNStateButtonObj<char>;
extern template class CNStateButtonObj<int>;
extern template class CNStateButtonObj<float>;
extern template class CNStateButtonObj<spec_dataobj::gain>;
extern template class CNStateButtonObj<spec_dataobj::quali>;
extern template class CNStateButtonObj<spec_dataobj::temp>;
extern template class CNStateButtonObj<spec_dataobj::voltage>;
extern template class CBaseT<NStateFaceButton>;
VELTANO_CONTROL_INSTANCES(extern, NStateFaceButton)
