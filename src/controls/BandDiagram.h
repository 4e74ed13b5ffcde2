#pragma once
// What the equaliser and the crossover displays share: filters with one
// handle at (frequency, gain) and a Q, handle limits, the accessors through
// which the owner feeds device values in, and the handle rules: a drag moves
// the handle inside the limits and reports codes 2 and 3; with Alt held, on
// the types that allow it, the horizontal distance of the drag sets the Q
// (Q = f0 / (2·distance), code 4) and the handle stays where it was.
//
// The subclasses name their types, say which of them take a Q drag and add
// the responses (the toolkit-free engines of controls/engine).

#include "controls/FilterDiagramBase.h"

#include <cmath>
#include <cstddef>

class BandDiagram : public FilterDiagramBase {
    Q_OBJECT

public:
    // Sentinels: 0.0 for records that are not handled (or have no handle),
    // -200.0 from GetGain for a missing id or a curve.
    float GetFreq(int id);
    float GetGain(int id);
    float GetQ(int id);
    void SetFreq(int id, float freq, bool recompute, bool notify);
    void SetGain(int id, float gain, bool recompute, bool notify);
    void SetQ(int id, float q, bool recompute, bool notify);

    int SetType(int id, int type) override;
    int MoveHandle(int index, DiagramGraph* record, DiagramPoint* moved, const DiagramPoint* previous,
                   uint32_t keyflags, bool notify) override;
    int Compute(int index, DiagramGraph* record, DiagramPoint* first, DiagramPoint* last, uint32_t keyflags, bool clear,
                bool notify) override;

    // The types of the accessors and the handle rules (bypass included).
    virtual bool IsBand(int type) const = 0;
    // The types whose Alt drag (and SetQ) changes and clamps the Q.
    virtual bool HasQDragFor(int type) const = 0;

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
    // The grid steps 1, 3, 6, 10, the limits above, x 10 Hz to 80 kHz and y
    // -25 to 25 dB as current and default range.
    explicit BandDiagram(int pointcount, QWidget* parent);

    // Adds the response of a handled type other than bypass to the points;
    // the Q is already usable.
    virtual void AddResponse(int type, float f0, float gain, float q, DiagramPoint* points, std::size_t n) = 0;

    // The steps shared by the owners' AddFilter: the record, the handle moved
    // to `freq` under the limits, gain and Q set, optionally computed.
    int AddBand(int type, float freq, float gain, float q, QColor colour, QColor curvecolour, bool compute, int id,
                bool handles);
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
