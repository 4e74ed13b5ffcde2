#include "guiobjects/CControlObj.h"

ControlSend ControlSendCheck(const CBase& base, const CObjectBase0& value, DispatchSubscription& s, CDispatchBase*& d)
{
    const auto& subs = base.GetSubscriptions();
    d = base.GetDispatcher();
    if (subs.empty() || !d)
        return ControlSend::Drop;
    s = subs.front();
    if (value.IsReadOnly()) {
        LogAt(LOG_DEBUG, "CControlObj::SendAt: " + DescribeElement(base.init) + " is read-only: nothing sent");
        return ControlSend::Refresh;
    }
    if (std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, s.Key())) {
        if (!o->IsWriteable()) {
            LogAt(LOG_INFO,
                  "CControlObj::SendAt: " + DescribeElement(base.init) + " data object is not writeable: nothing sent");
            return ControlSend::Refresh;
        }
        if (value.elem < 0 || value.elem >= o->GetCount()) {
            LogAt(LOG_INFO, "CControlObj::SendAt: " + DescribeElement(base.init) + " elem " +
                                std::to_string(value.elem) + " lies outside the data object's " +
                                std::to_string(o->GetCount()) + " elements: nothing sent");
            return ControlSend::Drop;
        }
    }
    return ControlSend::Send;
}

void ControlForEachObject(const CBase& base, const std::type_info& type, void (*call)(void*, uint32_t, ObjectO&),
                          void* self)
{
    CDispatchBase* d = base.GetDispatcher();
    if (!d)
        return;
    // The call may change nothing of the list, but take a copy all the same.
    const auto subs = base.GetSubscriptions();
    for (const DispatchSubscription& s : subs) {
        std::unique_ptr<ObjectO> o = d->CopyObject(s.devId, s.Key());
        if (!o || typeid(*o) != type)
            continue;
        call(self, s.devId, *o);
    }
}

void ControlCheckElem(const CBase& base, const CObjectBase0& value, bool& checked)
{
    if (checked)
        return;
    // Class 0, object 0 binds nothing on purpose (a caption, a tab that
    // only switches pages): there is no data object to miss.
    if (base.init.id == 0 && base.init.sid == 0)
        return;
    CDispatchBase* d = base.GetDispatcher();
    const auto& subs = base.GetSubscriptions();
    // A template's copy is initialised for no device (id 0, whose list
    // holds only the program's own objects) before it is moved to one.
    if (!d || subs.empty() || subs.front().devId == 0 || !d->GetObjectList(subs.front().devId))
        return;
    checked = true;
    std::unique_ptr<ObjectO> o = d->CopyObject(subs.front().devId, subs.front().Key());
    if (!o) {
        LogAt(LOG_WARNING, "CControlObj::Init: " + DescribeElement(base.init) + " type " +
                               std::to_string(base.init.type) + ": the device has no such data object");
        return;
    }
    if (value.elem >= o->GetCount())
        LogParamIgnored(base.init, "elem",
                        std::to_string(value.elem) + " lies outside the data object's " +
                            std::to_string(o->GetCount()) + " elements: the object shows nothing");
}

template class CBaseT<QWidget>;
template class CBaseT<QLabel>;
VELTANO_CONTROL_INSTANCES(, QLabel)
VELTANO_CONTROL_INSTANCES(, QWidget)
