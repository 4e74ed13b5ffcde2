#pragma once
// An invisible click area laid over other controls of a screen. A click, and
// every auto-repeat while the mouse button is held, writes the object's press
// value ("IsButton" present, value "SetValue"), or else the id of its device
// as a one-element write: to its own device for the device-identity object
// (id 62003), to device 0 for any other id.

#include "guiobjects/CControlObj.h"

#include <QAbstractButton>

// The click area: paints nothing, so what lies beneath stays visible; it
// repeats its click while held.
class ProtectorGlass : public QAbstractButton {
public:
    explicit ProtectorGlass(QWidget* parent = nullptr);

    // Unset (the widget's default) until SetMinSize gives one.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }
    void SetMinSize(QSize sz) { minSize_ = sz; }

protected:
    void paintEvent(QPaintEvent* e) override { (void)e; }

private:
    QSize minSize_; // invalid: unset
};

// The object id whose device-id write stays on the object's own device.
constexpr uint16_t TRANSBUTTON_OWN_DEVICE_ID = 62003;

template <class T> class CTransparentButtonObj : public CControlObj<ProtectorGlass, T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CTransparentButtonObj();
    ~CTransparentButtonObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CTransparentButtonObj* Clone() override
    {
        auto* o = new CTransparentButtonObj;
        if (o->CopyFrom(*this) < 0) {
            delete o;
            return nullptr;
        }
        return o;
    }
    std::string GetTypeName() const override { return "TRANSBUTTON"; }

    void OnDispatch(uint32_t devId, ObjectT<U>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    T GetValue() override { return value; }
    void SetValue(T v) override
    {
        value = v;
        this->SendAt(VT::Raw(v));
    }
    T GetMax() override { return maximum; }
    void SetMax(T v) override { maximum = v; }
    T GetMin() override { return minimum; }
    void SetMin(T v) override { minimum = v; }

    // The click and repeat handler. A read-only object writes nothing.
    void OnAction();

    T value{};
    T minimum{};
    T maximum = VT::One();
    T buttonValue = VT::One();
    bool isButton = true;
    ProtectorGlass* glass = nullptr;

private:
    void SendDeviceId();
};

extern template class CTransparentButtonObj<char>;
extern template class CTransparentButtonObj<int>;
extern template class CTransparentButtonObj<float>;
extern template class CTransparentButtonObj<spec_dataobj::gain>;
extern template class CTransparentButtonObj<spec_dataobj::quali>;
extern template class CTransparentButtonObj<spec_dataobj::temp>;
extern template class CTransparentButtonObj<spec_dataobj::voltage>;
extern template class CBaseT<ProtectorGlass>;
VELTANO_CONTROL_INSTANCES(extern, ProtectorGlass)
