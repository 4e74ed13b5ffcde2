#pragma once
// A crossover diagram bound to a device's crossover block: up to 15 slopes,
// each a type, a corner frequency (Hz), a gain (tenths of a dB) and a Q
// (thousandths) at the sub-ids 4b + 10 .. 4b + 13 of the element's id, drawn
// with the sum of all slopes over a logarithmic frequency axis.
//
// GUI thread only. Values received are applied without notification, so they
// never go back to the device. A handle drag writes every move with the
// drag flag (the screen's other objects follow, the device hears nothing) and
// the value at release once more without flags, which the device handler sends.

#include "controls/XOverDiagram.h"
#include "guiobjects/CBandDiagramObjT.h"

#include <vector>

// The diagram as the object holds it: 256 grid points until Init asks for more.
class XOverDiagramCtrl : public XOverDiagram {
public:
    XOverDiagramCtrl() : XOverDiagram(256) {}
};

class CXOVDiagramObj : public CBandDiagramObjT<CXOVDiagramObj, XOverDiagramCtrl, XOverDiagram> {
public:
    // Start values of the handle limits, before any slope data object widens them.
    static constexpr float FREQ_LO = 20.0f, FREQ_HI = 80000.0f, GAIN_LO = -20.0f, GAIN_HI = 20.0f, Q_LO = 0.05f,
                           Q_HI = 100.0f;
    static constexpr int MAX_BAND = 14;

    CXOVDiagramObj();
    ~CXOVDiagramObj() override;

    bool Init(uint32_t deviceId, const CInit& record) override;
    // Handle limits from the slope data objects, the visible range, then every
    // subscribed value pulled afresh. False without subscription or object list.
    bool Refresh() override;
    CXOVDiagramObj* Clone() override { return CopyOf(*this); }
    std::string GetTypeName() const override { return "XOVDIAGRAM"; }

    // An integer value of the device (see OnDispatch of the base): 0 applied,
    // -1 no slope part.
    int TakeInt(uint32_t key, int value);

    // The diagram's listener: writes the frequency (code 2), gain (3) or Q (4)
    // of a slope the user moved; `button` is non-zero while the drag goes on.
    void ParamChangeCB(int id, int code, uint32_t button);
    // Shows slope b; false without subscription or when it is shown already.
    bool AddBand(int band);

    // Locks the diagram (not editable, disabled, deaf to the mouse); unlocking
    // gives back all three, so a screen can hand the diagram to the user again.
    void SetReadOnly(bool ro) override;

private:
    void SetLimits(float flo, float fhi, float glo, float ghi, float qlo, float qhi);
    void SetVisibleRange(bool asDefault);
};
