#pragma once
// A delay parameter of integers with its unit fixed by the description: the
// number is followed by the unit's name ("1.25 ms") and there is no unit
// list. "HideUnit" selects the unit with priority over "Unit"; samples,
// limits, step and the device's sample rate work as for the delay object.
// GUI thread only.

#include "guiobjects/CDelayObj.h"

class CDelay2Obj : public CDelayObj<int> {
public:
    CDelay2Obj() : CDelayObj<int>(true) {}
    ~CDelay2Obj() override { this->StopDispatch(); }

    CDelay2Obj* Clone() override;
    std::string GetTypeName() const override { return "DELAY2"; }

    // The data object's limits become the object's, minimum first.
    void ApplyRange(const ObjectT<int>& object);

    // Sends one element through the object's dispatcher, with the object as
    // sender when selfIsSender (so it is not told of its own change) or with
    // no sender (so it is). Nothing goes out without a dispatcher, and no
    // elem outside the data object's elements is written. The dispatcher's
    // answer, or -1 when nothing was sent.
    int SendValue(uint32_t devId, uint32_t key, const int* value, int elem, uint32_t flags, bool selfIsSender);
};
