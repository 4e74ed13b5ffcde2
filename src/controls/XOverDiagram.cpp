#include "controls/XOverDiagram.h"

using namespace slopemag;

XOverDiagram::XOverDiagram(int n, QWidget* parent) : BandDiagram(n, parent) {}

int XOverDiagram::AddFilter(int type, float freq, float gain, float q, QColor colour, QColor curvecolour, bool compute,
                            int id)
{
    return AddBand(type, freq, gain, q, colour, curvecolour, compute, id, true);
}

int XOverDiagram::GetTypeName(int id, const char* name)
{
    DiagramGraph* r = FilterRecord(id);
    if (!r)
        return -1;
    if (!name && IsSlopeType(r->type)) {
        r->name = SlopeTypeName(r->type);
        InvalidateCache();
        return 0;
    }
    return FilterDiagramBase::GetTypeName(id, name);
}

void XOverDiagram::AddResponse(int type, float f0, float, float, DiagramPoint* points, std::size_t n)
{
    // Gain and Q are stored and clamped but no slope formula uses them.
    AddSlopeResponse(type, f0, points, n);
}
