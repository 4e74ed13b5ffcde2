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
        CDispatchBase* d = this->GetDispatcher();
        if (!d)
            return 0;
        // OnDispatch may change nothing of the list, but take a copy all the same.
        const auto subs = this->GetSubscriptions();
        for (const DispatchSubscription& s : subs) {
            std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, s.Key());
            if (!o || typeid(*o) != typeid(ObjectT<U>))
                continue;
            this->OnDispatch(s.devId, static_cast<ObjectT<U>&>(*o), DF_REFRESH);
        }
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
    // the object as sender. Nothing goes out from a read-only object, from one
    // without subscription or dispatcher, for a data object the model holds as
    // not writeable (the stored value is shown again) or for an elem outside
    // its elements. True when the value went to the dispatcher.
    bool SendAt(U raw)
    {
        const auto& subs = this->GetSubscriptions();
        CDispatchBase* d = this->GetDispatcher();
        if (subs.empty() || !d)
            return false;
        const DispatchSubscription s = subs.front();
        if (this->IsReadOnly()) {
            LogAt(LOG_DEBUG, "CControlObj::SendAt: " + DescribeElement(this->init) + " is read-only: nothing sent");
            RefreshAll();
            return false;
        }
        const uint32_t key = s.Key();
        if (std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, key)) {
            if (!o->IsWriteable()) {
                LogAt(LOG_INFO, "CControlObj::SendAt: " + DescribeElement(this->init) +
                                    " data object is not writeable: nothing sent");
                RefreshAll();
                return false;
            }
            if (this->elem < 0 || this->elem >= o->GetCount()) {
                LogAt(LOG_INFO, "CControlObj::SendAt: " + DescribeElement(this->init) + " elem " +
                                    std::to_string(this->elem) + " lies outside the data object's " +
                                    std::to_string(o->GetCount()) + " elements: nothing sent");
                return false;
            }
        }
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
    void CheckElem()
    {
        if (checked_)
            return;
        // Class 0, object 0 binds nothing on purpose (a caption, a tab that
        // only switches pages): there is no data object to miss.
        if (this->init.id == 0 && this->init.sid == 0)
            return;
        CDispatchBase* d = this->GetDispatcher();
        const auto& subs = this->GetSubscriptions();
        // A template's copy is initialised for no device (id 0, whose list
        // holds only the program's own objects) before it is moved to one.
        if (!d || subs.empty() || subs.front().devId == 0 || !d->GetObjectList(subs.front().devId))
            return;
        checked_ = true;
        std::unique_ptr<ObjectO> o = d->CopyObject(subs.front().devId, subs.front().Key());
        if (!o) {
            LogAt(LOG_WARNING, "CControlObj::Init: " + DescribeElement(this->init) + " type " +
                                   std::to_string(this->init.type) + ": the device has no such data object");
            return;
        }
        if (this->elem >= o->GetCount())
            LogParamIgnored(this->init, "elem",
                            std::to_string(this->elem) + " lies outside the data object's " +
                                std::to_string(o->GetCount()) + " elements: the object shows nothing");
    }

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
#define VELTANO_CONTROL_INSTANCES(prefix, X)                                                                           \
    prefix template class CControlObj<X, char>;                                                                        \
    prefix template class CControlObj<X, int>;                                                                         \
    prefix template class CControlObj<X, float>;                                                                       \
    prefix template class CControlObj<X, spec_dataobj::gain>;                                                          \
    prefix template class CControlObj<X, spec_dataobj::quali>;                                                         \
    prefix template class CControlObj<X, spec_dataobj::temp>;                                                          \
    prefix template class CControlObj<X, spec_dataobj::voltage>;

// The plain label and widget serve several object classes; they are made in
// CControlObj.cpp.
VELTANO_CONTROL_INSTANCES(extern, QLabel)
VELTANO_CONTROL_INSTANCES(extern, QWidget)
