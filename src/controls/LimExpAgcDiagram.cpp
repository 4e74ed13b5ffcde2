#include "controls/LimExpAgcDiagram.h"

#include "controls/engine/DynamicsCurve.h"

#include <algorithm>

namespace {

// p0 and the end handle of a limiter: never hit, no square.
DiagramPoint FixedPoint(float x, float y)
{
    DiagramPoint p(x, y);
    p.flags = (p.flags | DiagramPoint::Fixed) & ~DiagramPoint::Handle;
    return p;
}

} // namespace

LimExpAgcDiagram::LimExpAgcDiagram(int n, QWidget* parent) : FilterDiagramBase(n, parent)
{
    float current[4];
    xsteps = {1, 3, 6, 10};
    std::copy(range, range + 4, current);
    SetRange(current, false);
    ysteps = {1, 3, 6, 10};
    std::copy(range, range + 4, current);
    SetRange(current, false);
    // Output over input on the same scale: both axes span the threshold
    // limits (a y axis of 0 to 1e9 would show nothing of the curve). The
    // owner sets its own limits and range afterwards.
    const float r[4] = {minthreshold, maxthreshold, maxthreshold, minthreshold};
    SetRange(r, true);
}

DiagramGraph* LimExpAgcDiagram::DynRecord(int id, int* index)
{
    const int i = FindGraph(id);
    if (i < 0 || !Handled(graphs[i].second.type))
        return nullptr;
    if (index)
        *index = i;
    return &graphs[i].second;
}

int LimExpAgcDiagram::AddCurve(int type, float threshold, float ratio, QColor colour, QColor curvecolour, bool compute,
                               int id)
{
    const int gid = FilterDiagramBase::AddFilter(type, colour, curvecolour, 0, id, true);
    if (gid < 0 || FindGraph(gid) < 0)
        return -1;
    SetThreshold(gid, threshold, false, false);
    SetRatio(gid, ratio, false, false);
    if (compute)
        RecomputeFilter(gid, 0, true, false);
    return FindGraph(gid) < 0 ? -1 : gid;
}

float LimExpAgcDiagram::GetThreshold(int id)
{
    const DiagramGraph* g = GetGraph(id);
    if (!g || g->type == CURVE)
        return -200.0f;
    if (!Handled(g->type) || g->points.size() < 2)
        return 0.0f;
    return g->points[1].x;
}

float LimExpAgcDiagram::GetRatio(int id)
{
    const DiagramGraph* g = GetGraph(id);
    if (!g || g->type == CURVE)
        return -200.0f;
    return Handled(g->type) ? g->q : 0.0f;
}

void LimExpAgcDiagram::SetThreshold(int id, float t, bool recompute, bool notify)
{
    int index = -1;
    DiagramGraph* r = DynRecord(id, &index);
    // The threshold handle is the record's second point.
    SetHandleCoordinate(id, index, r, 1, true, t, recompute, notify);
}

void LimExpAgcDiagram::SetRatio(int id, float ratio, bool recompute, bool notify)
{
    int index = -1;
    DiagramGraph* r = DynRecord(id, &index);
    if (!r)
        return;
    r->q = ratio;
    if (r->points.size() >= 3) {
        // Compared with the threshold handle's own copy: a threshold that did
        // not move reports no code 2 (the end handle's position would always
        // differ from it while the threshold is below its maximum).
        const DiagramPoint copy = r->points[1];
        MoveHandle(index, r, &r->points[1], &copy, 0, notify);
    }
    if (recompute) {
        RecomputeFilter(id, 0, true, notify);
        Refresh();
    }
}

int LimExpAgcDiagram::GetTypeName(int id, const char* name)
{
    DiagramGraph* r = FilterRecord(id);
    if (!r)
        return -1;
    if (!name && (r->type == DYNEQ || r->type == RMSLIM)) {
        r->name = r->type == DYNEQ ? "DYNEQ" : "RMSLIM";
        InvalidateCache();
        return 0;
    }
    return FilterDiagramBase::GetTypeName(id, name);
}

int LimExpAgcDiagram::SetType(int id, int type)
{
    int index = -1;
    DiagramGraph* r = FilterRecord(id, &index);
    if (!r)
        return -1;
    const float t = GetThreshold(id);
    float ratio = GetRatio(id);
    if (type != DYNEQ && type != RMSLIM)
        return FilterDiagramBase::SetType(id, type);
    if (type == RMSLIM)
        ratio = 1.0f;
    DiagramPoint p1(t, t);
    p1.flags |= DiagramPoint::LabelName;
    const DiagramPoint p2 = type == RMSLIM ? FixedPoint(maxthreshold, t) : DiagramPoint(maxthreshold, t);
    r->points = {FixedPoint(minthreshold, minthreshold), p1, p2};
    SetThreshold(id, t, true, false);
    SetRatio(id, ratio, true, false);
    r = RecordAt(index);
    r->linewidth = 0;
    r->type = type;
    // Judged by the new type: the threshold inside its limits and the end
    // handle placed by the ratio, whatever the old type left.
    if (type == RMSLIM)
        r->q = 1.0f;
    const DiagramPoint copy = r->points[1];
    MoveHandle(index, r, &r->points[1], &copy, 0, false);
    InvalidateCache();
    return static_cast<int>(r->points.size());
}

int LimExpAgcDiagram::MoveHandle(int index, DiagramGraph* record, DiagramPoint* moved, const DiagramPoint* previous,
                                 uint32_t keyflags, bool notify)
{
    if (!IsRecordAt(index, record) || !moved || !previous)
        return -1;
    if (!Handled(record->type))
        return FilterDiagramBase::MoveHandle(index, record, moved, previous, keyflags, notify);
    const int id = IdAt(index);
    const uint32_t held = keyflags & K_MOUSELEFT;
    // Clamped so that NaN becomes the lower limit.
    if (!(moved->x >= minthreshold))
        moved->x = minthreshold;
    else if (moved->x > maxthreshold)
        moved->x = maxthreshold;
    if (moved->x != previous->x && notify)
        Notify(id, 2, held);
    std::vector<DiagramPoint>& p = record->points;
    if (p.size() >= 3) {
        p[0].x = minthreshold;
        p[0].y = minthreshold;
        p[2].x = maxthreshold;
        p[1].y = p[1].x;
        if (record->type == RMSLIM)
            p[2].y = moved->y;
        const float dx = p[2].x - p[1].x;
        float candidate;
        if (moved == &p[2])
            candidate = dyncurve::RatioFromEnd(dx, p[2].y - p[1].y, minratio, maxratio);
        else
            candidate = record->type == RMSLIM ? 1.0f : record->q;
        const float before = record->q;
        if (!(candidate >= minratio))
            candidate = minratio;
        else if (candidate > maxratio)
            candidate = maxratio;
        record->q = candidate;
        if (candidate != before && notify)
            Notify(id, 3, held);
        p[2].y = p[1].y + dx * dyncurve::RatioSlope(record->q);
    }
    InvalidateCache();
    return static_cast<int>(record->points.size());
}

int LimExpAgcDiagram::Compute(int index, DiagramGraph* record, DiagramPoint* first, DiagramPoint* last,
                              uint32_t keyflags, bool clear, bool notify)
{
    if (!IsRecordAt(index, record))
        return -1;
    const int id = IdAt(index);
    DiagramGraph* c = GetGraph(LinkedCurveOf(id));
    if (!c)
        return -1;
    if (clear)
        for (DiagramPoint& p : c->points)
            p.y = 0.0f;
    if (record->type != DYNEQ && record->type != RMSLIM)
        return FilterDiagramBase::Compute(index, record, first, last, keyflags, clear, false);
    AddInterpolation(record->points, c->points);
    // The plot may reach past the threshold limits (room for the handles):
    // there the curve goes on as its end segments do, unity below the
    // lowest threshold, instead of dropping to 0.
    const std::vector<DiagramPoint>& r = record->points;
    if (r.size() >= 3) {
        const DiagramPoint &lo = r.front(), &knee = r[r.size() - 2], &hi = r.back();
        const float slope = hi.x > knee.x ? (hi.y - knee.y) / (hi.x - knee.x) : 0.0f;
        for (DiagramPoint& p : c->points) {
            if (p.x < lo.x)
                p.y = lo.y + (p.x - lo.x);
            else if (p.x > hi.x)
                p.y = hi.y + (p.x - hi.x) * slope;
        }
    }
    InvalidateCache();
    if (notify)
        Notify(id, 0, keyflags & K_MOUSELEFT);
    return static_cast<int>(c->points.size());
}
