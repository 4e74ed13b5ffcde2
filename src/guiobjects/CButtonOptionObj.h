#pragma once
// A toggle bound to element elem of a device parameter: on exactly when the
// element equals the on value, or, with "bit_elem", when that bit is set. A
// click writes the on or off value, or the held value with the bit set or
// cleared; values received are only shown.

#include "guiobjects/ButtonOption.h"
#include "guiobjects/CControlObj.h"

template <class T> class CButtonOptionObj : public CControlObj<ButtonOption, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CButtonOptionObj();
    // Silenced before its own members and bases go (see CControlObj).
    ~CButtonOptionObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    // A new option of the same value type, initialised from this one's record.
    CButtonOptionObj* Clone() override
    {
        auto* o = new CButtonOptionObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "BUTTONOPTION"; }
    // The caption follows the zoom from its unzoomed height, so it keeps
    // fitting the option however often the screen is zoomed.
    void SetZoom(float factor) override;

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    // The element's name is never shown on an option; "SetLabel" gives its caption.
    int SetLabel(const std::string& text) override
    {
        (void)text;
        return 0;
    }
    // Read-only: the option cannot be switched and sends nothing.
    void SetReadOnly(bool ro) override
    {
        CObjectBase0::SetReadOnly(ro);
        option->setEnabled(!ro);
    }
    T GetValue() override { return value; }
    // Holds and shows the value, then writes it to element elem.
    void SetValue(T v) override
    {
        value = v;
        Show();
        this->SendAt(VT::Raw(v));
    }
    T GetMax() override { return maximum; }
    void SetMax(T v) override { maximum = v; }
    T GetMin() override { return minimum; }
    void SetMin(T v) override { minimum = v; }

    // The click handler: the option's state after the user switched it.
    void OnToggle(bool on);
    // Whether the option shows on for v.
    bool IsOnFor(T v) const;

    int bit_elem = -1;
    T value{};
    T minimum{};
    T maximum = VT::One();
    T onValue = VT::One();
    T offValue{};
    ButtonOption* option = nullptr;
    float zoom = 1.0f;
    int captionPixels = 0; // caption pixel height at zoom 1; 0: the font's own

private:
    void Show() { option->Set(IsOnFor(value)); }
};

extern template class CButtonOptionObj<char>;
extern template class CButtonOptionObj<int>;
extern template class CButtonOptionObj<float>;
extern template class CButtonOptionObj<spec_dataobj::gain>;
extern template class CButtonOptionObj<spec_dataobj::quali>;
extern template class CButtonOptionObj<spec_dataobj::temp>;
extern template class CButtonOptionObj<spec_dataobj::voltage>;
extern template class CBaseT<ButtonOption>;
VELTANO_CONTROL_INSTANCES(extern, ButtonOption)
