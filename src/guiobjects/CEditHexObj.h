#pragma once
// One integer device parameter in an edit field that the user reads and types
// in decimal, hexadecimal or binary ("Unit" chooses the first view: "dez",
// "bin", anything else hexadecimal). A commit (the field loses the focus)
// sends the value once, clamped into the object's limits: "SetMin"/"SetMax"
// when they form a range, else the data object's own limits, so a typed value
// the device cannot hold never leaves the program. A clamped entry is shown as
// it was sent and logged. A "Readonly" field shows values and sends nothing.

#include "controls/CEditHex.h"
#include "guiobjects/CControlObj.h"

#include <cstdint>
#include <string>

class CEditHexObj : public CControlObj<CEditHex, int>, public CDispatchObject<float>, public CDispatchObject<char> {
public:
    // The font height at zoom 1, which every zoom scales.
    static constexpr int BaseFontHeight = 13;

    CEditHexObj();
    // Silenced before its own members and bases go (see CControlObj).
    ~CEditHexObj() override { this->StopDispatch(); }

    bool Init(uint32_t deviceId, const CInit& record) override;
    CEditHexObj* Clone() override;
    std::string GetTypeName() const override { return "EDITHEX"; }
    void SetZoom(float factor) override;
    float GetZoom() const { return zoom; }

    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    // Other element types are not shown by a hex field.
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;

    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    void SetReadOnly(bool ro) override;
    int GetValue() override;
    // Shows v (clamped) and sends it to element elem of the first subscription.
    void SetValue(int v) override;
    int GetMax() override { return maximum; }
    void SetMax(int v) override { maximum = v; }
    int GetMin() override { return minimum; }
    void SetMin(int v) override { minimum = v; }

    // The value clamped into the limits that apply (see the class comment).
    int Clamp(int v);
    // What the user committed when the field lost the focus.
    void Commit();

private:
    int minimum = 0;
    int maximum = 0;
    float zoom = 1.0f;
};

extern template class CBaseT<CEditHex>;
extern template class CControlObj<CEditHex, int>;
