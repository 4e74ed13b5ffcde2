#pragma once
// The typed receiver of value changes for one element type (char, int or
// float). A class that wants changes of several element types derives from
// several of them, each given a pointer to the class's own CDispatchObject0
// part; the dispatcher calls a subscriber only through the receiver of the
// changed object's element type, so an int receiver never sees a float object.

#include "model/CDispatchObject0.h"
#include "model/ObjectT.h"

#include <cstdint>
#include <vector>

template <class T> class CDispatchObject {
public:
    explicit CDispatchObject(CDispatchObject0* owner_) : owner(owner_) {}
    CDispatchObject(const CDispatchObject&) = delete;
    CDispatchObject& operator=(const CDispatchObject&) = delete;
    virtual ~CDispatchObject() = default;

    // `object` is valid only during the call and may be a temporary; copy
    // what is needed later. May run on a transport thread (device-wide and
    // broadcast subscribers).
    virtual void OnDispatch(uint32_t devId, ObjectT<T>& object, uint32_t flags) = 0;

    // Stores and publishes through the owner's dispatcher, with the owner as
    // sender when senderIsSelf. -1 when the owner is not attached.
    int SendValue(uint32_t devId, uint32_t key, const std::vector<T>& values, uint32_t flags, bool senderIsSelf);

protected:
    CDispatchObject0* owner;
};

extern template class CDispatchObject<char>;
extern template class CDispatchObject<int>;
extern template class CDispatchObject<float>;
