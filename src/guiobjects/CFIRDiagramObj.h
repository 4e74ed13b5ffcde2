#pragma once
// An FIR filter diagram bound to a device's FIR block: the filter's magnitude
// response (sub-id 101, linear magnitudes, element k at k * rate / (2 * count)
// Hz) as a row of points the user drags up and down, and up to 15 parametric
// bands at the sub-ids 4b + 10 .. 4b + 13 (type, frequency in Hz, gain in
// tenths of a dB, Q in thousandths). The element's own sub-id 0 re-links the
// response record, 1 carries the device's sample rate.
//
// GUI thread only. Values received are applied without notification and never
// go back to the device. A band handle drag writes every move with the drag
// flag and the value at release once more without flags; a response point
// drag writes the whole vector once, at release, replacing only the
// magnitudes of points the user moved.

#include "guiobjects/CBandDiagramObjT.h"
#include "guiobjects/IIRDiagramCtrl.h"

#include <vector>


class CFIRDiagramObj : public CBandDiagramObjT<CFIRDiagramObj, IIRDiagramCtrl, IIRDiagram> {
public:
    static constexpr float FREQ_LO = 20.0f, FREQ_HI = 20000.0f, GAIN_LO = -20.0f, GAIN_HI = 20.0f, Q_LO = 0.05f,
                           Q_HI = 100.0f;
    static constexpr int MAX_BAND = 14;
    static constexpr int MAGNITUDE_SID = 101;
    // Magnitudes at or below this show at the floor.
    static constexpr float FLOOR_DB = -130.0f;

    CFIRDiagramObj();
    ~CFIRDiagramObj() override;

    bool Init(uint32_t deviceId, const CInit& record) override;
    bool Refresh() override;
    CFIRDiagramObj* Clone() override { return CopyOf(*this); }
    std::string GetTypeName() const override { return "FIRDIAGRAM"; }

    using CBandDiagramObjT::OnDispatch;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    // An integer value of the device (see OnDispatch of the base): 0 taken, -1 not.
    int TakeInt(uint32_t key, int value);

    void ParamChangeCB(int id, int code, uint32_t button);
    // The user moved response points: the whole vector goes to the device.
    void OnResponseChanged(int id);
    bool AddBand(int band);

    int ResponseId() const { return responseId; }
    int SampleRate() const { return sampleRate; }
    int Length() const { return length; }
    const std::vector<float>& Magnitudes() const { return magnitudes; }

private:
    void SetLimits(float flo, float fhi, float glo, float ghi, float qlo, float qhi);
    void SetVisibleRange(bool asDefault);
    void RestoreResponse();
    void RebuildPoints();
    void ShowMagnitudes();

    int xFrom = 10;
    int xTo = 50000;
    int yFrom = -90;
    int yTo = 20;
    int responseId = -1;
    int sampleRate = 96000;
    int length = 0;
    int taps = 256;
    std::vector<float> magnitudes;
    // The y each point was given from a magnitude: a point whose y still
    // equals it was not moved by the user and keeps its magnitude exactly.
    std::vector<float> shownY_;
};
