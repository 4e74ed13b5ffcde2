#include "guiobjects/CDelay2Obj.h"

CDelay2Obj* CDelay2Obj::Clone()
{
    auto* o = new CDelay2Obj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

void CDelay2Obj::ApplyRange(const ObjectT<int>& object)
{
    SetMin(object.min());
    SetMax(object.max());
}

int CDelay2Obj::SendValue(uint32_t devId, uint32_t key, const int* value, int elem, uint32_t flags, bool selfIsSender)
{
    CDispatchBase* d = GetDispatcher();
    if (!d || !value)
        return -1;
    std::unique_ptr<ObjectO> o = d->CopyObject(devId, key);
    if (!o || elem < 0 || elem >= o->GetCount()) {
        LogAt(LOG_INFO, "CDelay2Obj::SendValue: " + DescribeElement(init) + " elem " + std::to_string(elem) +
                            " names no element of the data object: nothing sent");
        return -1;
    }
    return d->SetValueAt(devId, &key, *value, elem, flags,
                         selfIsSender ? static_cast<CDispatchObject0*>(static_cast<CBase*>(this)) : nullptr);
}
