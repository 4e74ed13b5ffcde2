#pragma once
// One element of a numeric device parameter in the program's number field
// with spin buttons. The "Unit" text chooses how the number shows: a printf
// pattern with the unit behind it, or the dB, dB/s, hexadecimal or IP
// converter. A length parameter shows the installation's length unit instead.
//
// The user's number goes to the device when the field loses the focus (Enter
// hands the focus to the parent), and only when the user changed the text:
// tabbing through a screen, or typing the number the field shows, never
// writes back what the field shows. A text
// that holds no number (empty or unreadable) is not committed: the field shows
// its last value again and nothing is sent. The spin buttons (shown with
// "SetIncDec") and Up/Down step the value while the field is editable, the
// wheel only while it also has the focus; a read-only field steps nothing.
//
// "SecondBeamControl" ties the field to the second-beam selector initialised
// last before it: that selector's beam switched off makes the field read-only.
// GUI thread only.

#include "controls/MyEditDoubleSpin.h"
#include "guiobjects/ButtonLook.h"
#include "guiobjects/CControlObj.h"
#include "guiobjects/NumberedImages.h"

#include <cstdint>
#include <string>

template <class T> class CEditObj : public CControlObj<MyEditDoubleSpin, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CEditObj();
    // Silenced before its own members and bases go (see CControlObj).
    ~CEditObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CEditObj* Clone() override;
    std::string GetTypeName() const override { return "EDIT"; }
    // The font's height from its unzoomed height, so zooms never compound.
    void SetZoom(float factor) override;

    // The length mode travels as the second-beam mode of the screens; the
    // screens' index broadcast records the length unit.
    int GetSecondBeamMode() override { return lengthMode; }
    void SetSecondBeamMode(int mode) override { lengthMode = mode; }
    void SetSecondBeamIndex(int unit) override { SetLengthUnit(unit); }
    // Read-only while the followed selector's beam is off.
    void EnableForBeam(int selector, bool enabled) override;

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    // Read-only: no focus, mouse input passes through, not editable.
    void SetReadOnly(bool ro) override;
    // The value last shown or sent while the user has not typed; then the
    // field's number (the value last shown when the text holds none).
    T GetValue() override;
    // Shows the value and sends it to element elem of the first subscription.
    void SetValue(T v) override;
    T GetMax() override { return max_; }
    void SetMax(T v) override;
    T GetMin() override { return min_; }
    void SetMin(T v) override;

    // Applies a unit text (see ChooseEditUnit).
    void SelectUnitConverter(const std::string& unit);
    int GetLengthMode() const { return lengthMode; }
    void SetLengthMode(int mode) { lengthMode = mode; }
    // Recorded only while the field shows a length.
    void SetLengthUnit(int unit)
    {
        if (lengthMode == 1)
            lengthUnit = unit;
    }
    int GetLengthUnit() const { return lengthUnit; }

    // The user's committed entry (the field lost the focus after an edit).
    virtual void OnCommit();
    void OnSpinUp();
    void OnSpinDown();

    float zoom = 1.0f;
    int baseFontHeight = 13; // pixel height at zoom 1
    int lengthMode = 0;
    int lengthUnit = 0;
    int beamSelector = 0;
    bool hasBeamSelector = false;
    EditFieldStyle style;
    // Looks of the decrement and increment buttons, from "SpinStylepath".
    ButtonLook spinDec[NUMBERED_LOOKS];
    ButtonLook spinInc[NUMBERED_LOOKS];
    bool spinLooks = false;

protected:
    // The number the field shows for a value, and the value of a number.
    virtual double ToField(T v) const;
    virtual T FromField(double d) const;
    // Shows v as the object's current value; no write.
    void ShowValue(T v);
    // Steps of Init that a derived class places differently: after the
    // subscription is recorded and before the current value is pulled, and
    // the handling of the "Unit" text.
    virtual void BeforeRefresh(const CInit& record) { (void)record; }
    virtual void ApplyUnit(const std::string& text);
    void ReadLook();

    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    T shown_{};
    T min_{};
    T max_{};
    bool ipMode_ = false;

private:
    EditConvertdBf dBf_;
    EditConvertdBs_48k dBs48_;
    EditConvertdBs_96k dBs96_;
    EditConvertHex hex_;
    EditConvertIP ip_;
    bool commitPending_ = false;
    // The text of the value last shown: leaving the field with it sends nothing.
    QString shownText_;
    Qt::FocusPolicy writablePolicy_ = Qt::ClickFocus;
};

extern template class CEditObj<char>;
extern template class CEditObj<int>;
extern template class CEditObj<float>;
extern template class CEditObj<spec_dataobj::gain>;
extern template class CEditObj<spec_dataobj::quali>;
extern template class CEditObj<spec_dataobj::temp>;
extern template class CEditObj<spec_dataobj::voltage>;
extern template class CBaseT<MyEditDoubleSpin>;
VELTANO_CONTROL_INSTANCES(extern, MyEditDoubleSpin)
