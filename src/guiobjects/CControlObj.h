#pragma once
// What every control object shares: the class pattern (its control X first,
// then CBase through CBaseT<X>, the receiver CDispatchObject<U>, the value
// interface CObjectBase<T>), the pull of current values, the error mark and
// range of a received change, and the one way a value goes to the device.
//
// GUI thread only. Values arrive through OnDispatch, which never writes;
// writes start from a user gesture (a click, an edit) and go through SendAt,
// which names the object as sender so that it is never told of its own change.

#include "guiobjects/CBaseT.h"
#include "guiobjects/CObjectBase.h"
#include "guiobjects/ObjectParams.h"
#include "model/BandSwitchOn.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"

#include "foundation/Log.h"
#include "model/DispatchFlags.h"

#include <type_traits>
#include <typeinfo>

// What every control object does alike whatever its control and value type,
// compiled once here rather than in each of the hundred-odd instances of the
// template below.
//
// Whether a user's value may go to the device: nothing goes out from a
// read-only object, from one without subscription or dispatcher, for a data
// object the model holds as not writeable, or for an elem outside its
// elements. On Send, s and d name the first subscription and the dispatcher;
// on Refresh the caller shows the stored value again.
enum class ControlSend { Send, Refresh, Drop };
ControlSend ControlSendCheck(const CBase& base, const CObjectBase0& value, DispatchSubscription& s, CDispatchBase*& d);
// Logs once per object (checked) when its device lacks the data object or
// elem indexes none of its elements.
void ControlCheckElem(const CBase& base, const CObjectBase0& value, bool& checked);
// Hands a copy of each subscribed data object of the given type, read through
// the dispatcher's lock, to call(self, device, object).
void ControlForEachObject(const CBase& base, const std::type_info& type, void (*call)(void*, uint32_t, ObjectO&),
                          void* self);

template <class X, class T>
class CControlObj : public CBaseT<X>, public CDispatchObject<ElementOf<T>>, public CObjectBase<T> {
public:
    using U = ElementOf<T>;
    using VT = ValueTraits<T>;

    CControlObj() : CBaseT<X>(), CDispatchObject<U>(static_cast<CDispatchObject0*>(static_cast<CBase*>(this)))
    {
        // A click or the Tab key gives a control the keyboard, as a user
        // going through a page with Tab expects; the wheel does not, so a
        // page scrolled past a control leaves it as it was.
        X::setFocusPolicy(Qt::StrongFocus);
    }
    // The receiver and value parts are destroyed before CBaseT's destructor
    // would stop notifications, so a call in flight could land in a half-gone
    // object: no new call starts from here on, and those running on other
    // threads are waited for. Each object class does the same first thing in
    // its own destructor, for its own members.
    ~CControlObj() override { this->StopDispatch(); }

    // Pulls every subscribed data object of the receiver's exact type and
    // hands it to OnDispatch with the range flag. True.
    bool Refresh() override
    {
        RefreshAll();
        // A template's copy learns its device here, when it is moved to one.
        if (!inInit_)
            CheckElem();
        return true;
    }

    // A copy of each object is read through the dispatcher's lock, so a
    // transport thread storing a value meanwhile cannot tear it. A missing
    // list or key, or an object of another element type, is skipped.
    int RefreshAll()
    {
        ControlForEachObject(
            *this, typeid(ObjectT<U>),
            [](void* self, uint32_t devId, ObjectO& o) {
                static_cast<CControlObj*>(self)->OnDispatch(devId, static_cast<ObjectT<U>&>(o), DF_REFRESH);
            },
            this);
        return 0;
    }

protected:
    // Steps 1 and 2 of every received change: the error mark, then the
    // data object's minimum before its maximum.
    void TakeMarkAndRange(ObjectT<U>& object, uint32_t flags)
    {
        this->SetErrorMark(flags);
        if (flags & DF_REFRESH) {
            // Through the value interface: a control may have limits of its own.
            CObjectBase<T>& value = *this;
            value.SetMin(VT::FromRaw(object.min()));
            value.SetMax(VT::FromRaw(object.max()));
        }
    }

    // Element elem of the data object, when elem indexes one.
    bool ElementAt(const ObjectT<U>& object, U& out) const
    {
        if (this->elem < 0 || this->elem >= object.GetCount())
            return false;
        out = object.data[static_cast<size_t>(this->elem)];
        return true;
    }

    // Writes raw into element elem of the first subscription's data object,
    // the object as sender (ControlSendCheck says when nothing goes out). True
    // when the value went to the dispatcher.
    bool SendAt(U raw)
    {
        DispatchSubscription s;
        CDispatchBase* d = nullptr;
        switch (ControlSendCheck(*this, *this, s, d)) {
        case ControlSend::Refresh:
            RefreshAll();
            return false;
        case ControlSend::Drop:
            return false;
        case ControlSend::Send:
            break;
        }
        const uint32_t key = s.Key();
        if constexpr (std::is_same_v<U, int>)
            SwitchBandOnForUser(*d, s.devId, key);
        d->SetValueAt(s.devId, &key, raw, this->elem, 0, static_cast<CDispatchObject0*>(static_cast<CBase*>(this)));
        return true;
    }

    // The common start of Init: subscription, current value, common parameters.
    void InitCommon(uint32_t deviceId, const CInit& record)
    {
        CBase::Init(deviceId, record);
        inInit_ = true;
        Refresh();
        inInit_ = false;
        ReadObjectBaseParams<T>(this->init, *this);
        CheckElem();
    }

    // One log line, once per object, when its device lacks the data object or
    // elem indexes none of the object's elements.
    void CheckElem() { ControlCheckElem(*this, *this, checked_); }

private:
    bool inInit_ = false;
    bool checked_ = false;
};

// A control class over X is compiled for every value type once, in the source
// of the object class built on it: that class's header declares the
// instances (prefix `extern`), its source defines them (empty prefix).
// Otherwise every source that makes or tests an object generates the whole
// class, its table of virtual functions and its bases' again, which under the
// sanitizers is most of what building the objects costs.
// VELTANO_VALUE_INSTANCES does the same for any template over a control and a
// value type (the sliders' shared base among them).
#define VELTANO_VALUE_INSTANCES(prefix, T, X)                                                                          \
    prefix template class T<X, char>;                                                                                  \
    prefix template class T<X, int>;                                                                                   \
    prefix template class T<X, float>;                                                                                 \
    prefix template class T<X, spec_dataobj::gain>;                                                                    \
    prefix template class T<X, spec_dataobj::quali>;                                                                   \
    prefix template class T<X, spec_dataobj::temp>;                                                                    \
    prefix template class T<X, spec_dataobj::voltage>;
#define VELTANO_CONTROL_INSTANCES(prefix, X) VELTANO_VALUE_INSTANCES(prefix, CControlObj, X)

// The plain label and widget serve several object classes; they are made in
// CControlObj.cpp.
VELTANO_CONTROL_INSTANCES(extern, QLabel)
VELTANO_CONTROL_INSTANCES(extern, QWidget)
