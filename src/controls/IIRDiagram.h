#pragma once
// The equaliser's response display: every band is a filter with one handle
// at (frequency, gain) and a Q; its curve is the band's magnitude in dB and
// the summation shows the whole equaliser. The FIR display uses it too, for
// its bands and the reduction grid that samples their sum.
//
// The magnitudes are the toolkit-free band engine's (controls/engine).

#include "controls/BandDiagram.h"
#include "controls/engine/BandMagnitude.h"

class IIRDiagram : public BandDiagram {
    Q_OBJECT

public:
    explicit IIRDiagram(int pointcount, QWidget* parent = nullptr);

    using FilterDiagramBase::AddFilter;
    // Adds a band; its id, -1 when the record cannot be found afterwards. For
    // LINREDUCT `freq` is the top frequency and `q` the number of grid points.
    int AddFilter(int type, float freq, float gain, float q, QColor colour, QColor curvecolour, bool compute, int id,
                  bool handles);

    int GetTypeName(int id, const char* name) override;
    bool IsBand(int type) const override { return bandmag::IsBandType(type); }
    bool HasQDragFor(int type) const override { return bandmag::HasQDrag(type); }

protected:
    void AddResponse(int type, float f0, float gain, float q, DiagramPoint* points, std::size_t n) override;
};
