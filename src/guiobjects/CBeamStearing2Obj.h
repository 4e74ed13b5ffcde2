#pragma once
// The beam-steering view on a device screen, kept in step with the device's
// beam parameters (class 14) and installation values (class 15): every
// reported setting reaches the view, so it draws the arrays the device's
// handler steers (each array's own count and length). The object writes back
// only what it derives from a change the user made (the array position and
// angle mirrored into class 14, a listening area marked with the cursors),
// never from what the device reported. It never computes element delays or
// gains, nor an array's length from its count: the device handler does, for
// the array the user changed only.
//
// Lengths the device holds in the program's unit (listening areas, view
// size) are read and written in that unit; the array positions mirrored into
// class 14 are metres. A read-only object ("Readonly") shows and writes nothing.

#include "controls/CBeamCtrl2View.h"
#include "guiobjects/CBaseT.h"
#include "guiobjects/CObjectBase.h"
#include "model/CDispatchObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CBeamStearing2Obj : public CBaseT<CBeamCtrl2View>,
                          public CDispatchObject<int>,
                          public CDispatchObject<float>,
                          public CDispatchObject<char>,
                          public CObjectBase0 {
public:
    static constexpr uint16_t BEAM_CLASS = 14;
    static constexpr uint16_t SITE_CLASS = 15;
    static constexpr uint16_t SIGNAL_CLASS = 60001;
    static constexpr uint16_t AREA_SIGNAL = 80;

    CBeamStearing2Obj();
    ~CBeamStearing2Obj() override;

    bool Init(uint32_t deviceId, const CInit& record) override;
    // Pulls every subscribed object of the first subscription's device:
    // integers, then floats. False when that device has no object list.
    bool Refresh() override;
    CBeamStearing2Obj* Clone() override;
    std::string GetTypeName() const override { return "BEAMV2"; }

    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;

    const char* GetText() override { return label.c_str(); }
    int SetLabel(const std::string& text) override
    {
        label = text;
        return 0;
    }

    // Makes the position of array 0 both arrays' reference point; with
    // write, also writes it to (14,10), (14,11), (14,15) and (14,20),
    // (14,21), (14,25), those of them the device has.
    void PublishPosition(bool write);
    // Array `array` is drawn with n elements; its length comes with (14,17)
    // or (14,27).
    void ApplyElementCount(int array, int n);
    // The cursors' area to (15,30) (v 0) or (15,35) (any other v), in the program's unit.
    void AreaFromCursors(uint32_t devId, int v);

private:
    // The note on the outputs the steering sets, from the arrays' counts.
    void UpdateNote();
    bool CanWrite() const;
    bool DeviceHas(uint32_t devId, uint32_t key) const;
    void WriteFloats(uint16_t cls, uint16_t sid, const std::vector<float>& values, uint32_t devId);
    uint32_t FirstDevice() const;

    std::string label;
    uint32_t deviceId = 0;
};
