#pragma once
// The equaliser's response display: every band is a filter with one handle
// at (frequency, gain) and a Q; its curve is the band's magnitude in dB and
// the summation shows the whole equaliser. Dragging the handle changes
// frequency and gain inside the limits below; dragging it with Alt held
// changes the Q by the horizontal distance and leaves the handle in place.
//
// The magnitudes are the toolkit-free band engine's (controls/engine).

#include "controls/FilterDiagramBase.h"
#include "controls/engine/BandMagnitude.h"

class IIRDiagram : public FilterDiagramBase {
    Q_OBJECT

public:
    explicit IIRDiagram(int pointcount, QWidget* parent = nullptr);

    using FilterDiagramBase::AddFilter;
    // Adds a band; its id, -1 when the record cannot be found afterwards. For
    // LINREDUCT `freq` is the top frequency and `q` the number of grid points.
    int AddFilter(int type, float freq, float gain, float q, QColor colour, QColor curvecolour, bool compute, int id,
                  bool handles);

    // Sentinels: 0.0 for records that are not bands (or have no handle),
    // -200.0 from GetGain for a missing id or a curve.
    float GetFreq(int id);
    float GetGain(int id);
    float GetQ(int id);
    void SetFreq(int id, float freq, bool recompute, bool notify);
    void SetGain(int id, float gain, bool recompute, bool notify);
    void SetQ(int id, float q, bool recompute, bool notify);

    int GetTypeName(int id, const char* name) override;
    int SetType(int id, int type) override;
    int MoveHandle(int index, DiagramGraph* record, DiagramPoint* moved, const DiagramPoint* previous,
                   uint32_t keyflags, bool notify) override;
    int Compute(int index, DiagramGraph* record, DiagramPoint* first, DiagramPoint* last, uint32_t keyflags, bool clear,
                bool notify) override;

    // Handle limits; an owner that changes them calls ReinitAll afterwards.
    float minfreq = 10.0f;
    float maxfreq = 80000.0f;
    float mingain = -25.0f;
    float maxgain = 25.0f;
    float minq = 0.5f;
    float maxq = 100.0f;
    // The Q at the start of an Alt drag; 0 while none is under way.
    float dragq = 0.0f;

protected:
    // The band record of `id` (a band type, not a curve), its index in `index`.
    DiagramGraph* BandRecord(int id, int* index = nullptr);
    // The Q a response is computed with: a Q that is not a positive finite
    // number would make every point NaN, so it computes as `minq`.
    float UsableQ(float q) const { return q > 0.0f && std::isfinite(q) ? q : minq; }
};

// Clamps v into [lo, hi]; NaN becomes lo, so no handle value is ever NaN.
inline float ClampHandle(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}
