#pragma once
// The value, range and step interface of every control object, over its
// value type T (ValueType.h).
//
// The common parameters of a description set step, IncDec, IsFactor and elem
// once, at Init; the range comes from "SetMax"/"SetMin" and from every value
// received with the range flag.

#include "devices/HandlerMaxCtrl.h"
#include "guiobjects/ValueType.h"

#include <string>

class CObjectBase0 {
public:
    virtual ~CObjectBase0() = default;

    // The object's own text (text objects); null for the others.
    virtual const char* GetText() { return nullptr; }
    // Gives the object a caption; what it answers and shows is the class's.
    virtual int SetLabel(const std::string& text) = 0;
    virtual void ClearValues() {}
    // A read-only object sends nothing, whatever its class shows.
    virtual void SetReadOnly(bool ro) { readOnly = ro; }
    virtual bool IsReadOnly() const { return readOnly; }

    float step = 0.0f;
    bool IsFactor = false;
    bool IncDec = false;
    int elem = 0;

protected:
    bool readOnly = false;
};

// A device that reports a new maximum for an integer object reaches the
// controls of that object through their value interface: the integer one is
// also the handler's HandlerMaxCtrl, and its SetMax serves both. The other
// value types get no such limit from the device.
template <class T> class CObjectBaseLimits {};
template <> class CObjectBaseLimits<int> : public HandlerMaxCtrl {};

template <class T> class CObjectBase : public CObjectBase0, public CObjectBaseLimits<T> {
public:
    using VT = ValueTraits<T>;

    virtual T GetValue() = 0;
    virtual void SetValue(T value) = 0;
    virtual T GetMax() = 0;
    virtual void SetMax(T value) = 0;
    virtual T GetMin() = 0;
    virtual void SetMin(T value) = 0;
    // One step up or down, clamped into [GetMin, GetMax] (the maximum when the
    // range is inverted), then SetValue; answers GetValue. Integers step in 64
    // bits so that a full 32-bit value (an IP address) keeps every digit. With
    // IsFactor and a step of 0 or below nothing happens.
    virtual T StepUp() { return Step(true); }
    virtual T StepDown() { return Step(false); }
    virtual void AddValue(T value, const std::string& label)
    {
        (void)value;
        (void)label;
    }

    // The stepped value before SetValue (for tests and for classes that show
    // a step before they send it).
    T Stepped(T v, bool up);

private:
    T Step(bool up)
    {
        if (IsFactor && !(step > 0.0f))
            return GetValue();
        SetValue(Stepped(GetValue(), up));
        return GetValue();
    }
};

extern template class CObjectBase<char>;
extern template class CObjectBase<int>;
extern template class CObjectBase<float>;
extern template class CObjectBase<spec_dataobj::gain>;
extern template class CObjectBase<spec_dataobj::quali>;
extern template class CObjectBase<spec_dataobj::temp>;
extern template class CObjectBase<spec_dataobj::voltage>;
