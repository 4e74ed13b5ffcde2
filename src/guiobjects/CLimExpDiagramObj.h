#pragma once
// A transfer-curve diagram bound to a device's dynamics processors: up to 15
// curves, curve b with its threshold (tenths of a dB, integer) at the sub-id
// S + 10b and its ratio at S + 10b + 6, S being the element's own sub-id.
// Output over input level, both in dB on linear axes.
//
// GUI thread only. Values received are applied without notification, so they
// never go back to the device. A handle drag writes every move with the drag
// flag and the value at release once more without flags. A ratio is written
// in the data object's own type: a float ratio as a float; a ratio the device
// holds as a whole number has no known scale, so its handle stays fixed and
// nothing is written for it.

#include "controls/LimExpAgcDiagram.h"
#include "guiobjects/CBandDiagramObjT.h"

#include <set>
#include <vector>

// The diagram as the object holds it: 256 grid points until Init asks for more.
class LimExpAgcDiagramCtrl : public LimExpAgcDiagram {
public:
    LimExpAgcDiagramCtrl() : LimExpAgcDiagram(256) {}
};

class CLimExpDiagramObj : public CBandDiagramObjT<CLimExpDiagramObj, LimExpAgcDiagramCtrl, LimExpAgcDiagram> {
public:
    static constexpr float THRESH_LO = -120.0f, THRESH_HI = 20.0f, RATIO_LO = 0.0f, RATIO_HI = 1.0f;
    static constexpr int MAX_BAND = 14;

    CLimExpDiagramObj();
    ~CLimExpDiagramObj() override;

    bool Init(uint32_t deviceId, const CInit& record) override;
    // Handle limits from the curves' data objects, the visible range, then
    // every subscribed value pulled afresh. False without subscription or list.
    bool Refresh() override;
    CLimExpDiagramObj* Clone() override { return CopyOf(*this); }
    std::string GetTypeName() const override { return "LIMEXPDIAGRAM"; }

    // LastDispatchResult after a change: 0 applied or ignored, -1 empty or outside the numbering.
    using CBandDiagramObjT::OnDispatch;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    // An integer value of the device (see OnDispatch of the base).
    int TakeInt(uint32_t key, int value);

    // The diagram's listener: threshold (code 2) or ratio (3) of a curve the
    // user moved; `button` is non-zero while the drag goes on.
    void ParamChangeCB(int id, int code, uint32_t button);
    // Shows curve b; false without subscription or when it is shown already.
    bool AddBand(int band);

    // Curves whose ratio the device holds as a whole number (handle fixed).
    bool IsRatioLocked(int id) const { return intRatio_.count(id) != 0; }

private:
    void SetLimits(float tlo, float thi, float rlo, float rhi);
    void SetVisibleRange(bool asDefault);
    void LockIntegerRatios();
    // Writes once more, without flags, what a drag left written only with the drag flag.
    void FlushDragged();
    // The element's own sub-id: the numbering's base.
    int Base() const { return init.sid; }

    bool rangeFlags[2] = {true, true};
    std::set<int> intRatio_;
    std::set<int> loggedLocks_;
    // (curve, code) written while the button was held and not yet at release.
    std::set<std::pair<int, int>> dragged_;
};
