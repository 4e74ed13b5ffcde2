#include "controls/IIRDiagram.h"

#include <cmath>

using namespace bandmag;

IIRDiagram::IIRDiagram(int n, QWidget* parent) : BandDiagram(n, parent) {}

int IIRDiagram::AddFilter(int type, float freq, float gain, float q, QColor colour, QColor curvecolour, bool compute,
                          int id, bool handles)
{
    if (type != LINREDUCT)
        return AddBand(type, freq, gain, q, colour, curvecolour, compute, id, handles);
    // The reduction grid: linked to graph 0, `freq` its top frequency and `q`
    // its number of points. Whole numbers from floats: a value an int cannot
    // hold gives no grid.
    const int gid = FilterDiagramBase::AddFilter(type, colour, curvecolour, 0, id, handles);
    if (gid < 0 || FindGraph(gid) < 0)
        return -1;
    const auto toInt = [](float v) { return std::isfinite(v) && std::fabs(v) < 2.0e9f ? static_cast<int>(v) : 0; };
    SetReduceGrid(gid, toInt(freq), toInt(q));
    if (compute)
        RecomputeFilter(gid, 0, true, false);
    return FindGraph(gid) < 0 ? -1 : gid;
}

int IIRDiagram::GetTypeName(int id, const char* name)
{
    DiagramGraph* r = FilterRecord(id);
    if (!r)
        return -1;
    if (!name) {
        if (r->type == IIR_BANDPASS)
            return 0; // it has no name of its own and keeps the one it had
        if (r->type != IIR_BYPASS && IsBandType(r->type)) {
            r->name = BandTypeName(r->type);
            InvalidateCache();
            return 0;
        }
    }
    return FilterDiagramBase::GetTypeName(id, name);
}

void IIRDiagram::AddResponse(int type, float f0, float gain, float q, DiagramPoint* points, std::size_t n)
{
    AddBandResponse(type, f0, gain, q, points, n);
}
