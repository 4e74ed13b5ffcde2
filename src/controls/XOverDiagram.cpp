#include "controls/XOverDiagram.h"

using namespace slopemag;

XOverDiagram::XOverDiagram(int n, QWidget* parent) : BandDiagram(n, parent) {}

int XOverDiagram::AddFilter(int type, float freq, float gain, float q, QColor colour, QColor curvecolour, bool compute,
                            int id)
{
    const int gid = AddBand(type, freq, gain, q, colour, curvecolour, compute, id, true);
    // No slope formula takes the gain: a handle that followed the mouse
    // vertically would write a gain that neither the curve nor any field
    // shows. A slope's handle moves along the frequency axis only.
    if (gid >= 0 && type != SUMMATION)
        SetGraphHandles(gid, true, true, false);
    return gid;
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
