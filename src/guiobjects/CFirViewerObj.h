#pragma once
// A read-only view of an FIR filter's magnitude response: the coefficient
// vector of a device's float data object, transformed (FFT, zero-padded to a
// power of two) and drawn in dB over a logarithmic frequency axis. The bin
// width follows the device's sample rate (integer data object id 10, sid 10),
// 96000 Hz until the device reports one.
//
// GUI thread only. Every change of the coefficients replaces the one graph.

#include "controls/CDiagram.h"
#include "guiobjects/CBaseT.h"
#include "guiobjects/CObjectBase.h"
#include "model/CDispatchObject.h"

#include <vector>

class CFirViewerObj : public CBaseT<CDiagram>,
                      public CDispatchObject<int>,
                      public CDispatchObject<float>,
                      public CDispatchObject<char>,
                      public CObjectBase0 {
public:
    // Where the device keeps its sample rate, and the rate until it tells.
    static constexpr uint16_t RATE_ID = 10, RATE_SID = 10;
    static constexpr int DEFAULT_RATE = 96000;

    CFirViewerObj();
    ~CFirViewerObj() override;

    bool Init(uint32_t deviceId, const CInit& record) override;
    // Pulls every subscribed value afresh; true.
    bool Refresh() override;
    CFirViewerObj* Clone() override;
    std::string GetTypeName() const override { return "FIRViewer"; }

    // The sample rate, when the change is the device's rate.
    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    // The coefficients: the graph is replaced.
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;

    const char* GetText() override { return nullptr; }
    int SetLabel(const std::string& text) override
    {
        (void)text;
        return -1;
    }
    void SetReadOnly(bool ro) override { SetEditable(!ro); }
    bool IsReadOnly() const override { return !IsEditable(); }

    int SampleRate() const { return sampleRate; }
    CDiagram* Control() { return control; }

    // The response of the coefficients at the rate: half-spectrum dB values
    // (magnitudes of 0 at -4000) and the bin width in Hz. Empty for no coefficients.
    static std::vector<float> ResponseDb(const std::vector<float>& coefficients, int rate, float& binWidth);

private:
    void Draw();

    int xFrom = 20;
    int xTo = 20000;
    int yFrom = -90;
    int yTo = 20;
    int sampleRate = DEFAULT_RATE;
    // The last coefficients, so that a new rate redraws them.
    std::vector<float> coefficients_;
    CDiagram* control;
};
