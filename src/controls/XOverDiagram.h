#pragma once
// The crossover's response display: every high-pass or low-pass slope is a
// filter with one handle at (corner frequency, gain); its curve is the slope's
// magnitude in dB and the summation shows the channel's crossover response.
// The handle moves along the frequency axis only: no slope formula takes the
// gain, so a gain dragged would be a value nobody sees.
// Handle limits, accessors and drag rules are the equaliser's, except that a
// slope's Q never changes by dragging: an Alt drag moves a slope like a
// normal drag (only a bypassed record keeps the Q drag).
//
// The magnitudes are the toolkit-free slope engine's (controls/engine).

#include "controls/BandDiagram.h"
#include "controls/engine/SlopeMagnitude.h"

class XOverDiagram : public BandDiagram {
    Q_OBJECT

public:
    explicit XOverDiagram(int pointcount, QWidget* parent = nullptr);

    using FilterDiagramBase::AddFilter;
    // Adds a slope whose handle can always be dragged; its id, -1 when the
    // record cannot be found afterwards.
    int AddFilter(int type, float freq, float gain, float q, QColor colour, QColor curvecolour, bool compute, int id);

    int GetTypeName(int id, const char* name) override;
    // Bypass and the slope types; 27 to 29 are not used and not handled.
    bool IsBand(int type) const override { return type == BYPASS || slopemag::IsSlopeType(type); }
    bool HasQDragFor(int type) const override { return type == BYPASS; }

protected:
    void AddResponse(int type, float f0, float gain, float q, DiagramPoint* points, std::size_t n) override;
};
