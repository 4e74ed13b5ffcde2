#include "controls/BandDiagram.h"

#include <algorithm>

BandDiagram::BandDiagram(int n, QWidget* parent) : FilterDiagramBase(n, parent)
{
    ysteps = {1, 3, 6, 10};
    float current[4];
    std::copy(range, range + 4, current);
    SetRange(current, false);
    const float r[4] = {10, 80000, 25, -25};
    SetRange(r, true);
}

DiagramGraph* BandDiagram::BandRecord(int id, int* index)
{
    const int i = FindGraph(id);
    if (i < 0 || !IsBand(graphs[i].second.type))
        return nullptr;
    if (index)
        *index = i;
    return &graphs[i].second;
}

int BandDiagram::AddBand(int type, float freq, float gain, float q, QColor colour, QColor curvecolour, bool compute,
                         int id, bool handles)
{
    const int gid = FilterDiagramBase::AddFilter(type, colour, curvecolour, 0, id, handles);
    if (gid < 0)
        return -1;
    const int index = FindGraph(gid);
    if (index < 0)
        return -1;
    DiagramGraph* r = RecordAt(index);
    if (IsBand(type) && !r->points.empty()) {
        const DiagramPoint former = r->points[0];
        r->points[0].x = freq;
        MoveHandle(index, r, &r->points[0], &former, 0, false);
    }
    SetGain(gid, gain, false, false);
    SetQ(gid, q, false, false);
    if (compute)
        RecomputeFilter(gid, 0, true, false);
    return FindGraph(gid) < 0 ? -1 : gid;
}

float BandDiagram::GetFreq(int id)
{
    const DiagramGraph* r = BandRecord(id);
    return r && !r->points.empty() ? r->points[0].x : 0.0f;
}

float BandDiagram::GetGain(int id)
{
    const DiagramGraph* g = GetGraph(id);
    if (!g || g->type == CURVE)
        return -200.0f;
    const DiagramGraph* r = BandRecord(id);
    return r && !r->points.empty() ? r->points[0].y : 0.0f;
}

float BandDiagram::GetQ(int id)
{
    const DiagramGraph* r = BandRecord(id);
    return r ? r->q : 0.0f;
}

void BandDiagram::SetFreq(int id, float freq, bool recompute, bool notify)
{
    int index = -1;
    DiagramGraph* r = BandRecord(id, &index);
    SetHandleCoordinate(id, index, r, 0, true, freq, recompute, notify);
}

void BandDiagram::SetGain(int id, float gain, bool recompute, bool notify)
{
    int index = -1;
    DiagramGraph* r = BandRecord(id, &index);
    SetHandleCoordinate(id, index, r, 0, false, gain, recompute, notify);
}

void BandDiagram::SetQ(int id, float q, bool recompute, bool notify)
{
    int index = -1;
    DiagramGraph* r = BandRecord(id, &index);
    if (!r)
        return;
    r->q = q;
    if (!r->points.empty()) {
        // The Alt rule with no distance: the Q is kept and clamped. A value
        // set by the owner is no drag: the drag state is left as it was, or
        // a later drag would compare with this Q (perhaps of another band)
        // and never report reaching it.
        const float drag = dragq;
        const DiagramPoint copy = r->points[0];
        MoveHandle(index, r, &r->points[0], &copy, K_ALT, notify);
        dragq = drag;
    }
    if (recompute) {
        RecomputeFilter(id, 0, true, notify);
        Refresh();
    }
}

int BandDiagram::SetType(int id, int type)
{
    int index = -1;
    DiagramGraph* r = FilterRecord(id, &index);
    if (!r)
        return -1;
    // The old type decides what is read: 0.0 and 0.0 from a record that was
    // not handled here.
    const float f = GetFreq(id);
    const float g = GetGain(id);
    if (type == BYPASS || !IsBand(type))
        return FilterDiagramBase::SetType(id, type);
    DiagramPoint handle(f, g);
    handle.flags |= DiagramPoint::LabelName;
    r->points.assign(1, handle);
    SetGain(id, g, true, false);
    SetQ(id, GetQ(id), true, false);
    r = RecordAt(index);
    r->linewidth = 1;
    r->type = type;
    // A handle read from a record of another kind (frequency 0) would give a
    // curve of infinities: it starts inside the limits of the new type.
    const DiagramPoint copy = r->points[0];
    MoveHandle(index, r, &r->points[0], &copy, 0, false);
    InvalidateCache();
    return static_cast<int>(r->points.size());
}

int BandDiagram::MoveHandle(int index, DiagramGraph* record, DiagramPoint* moved, const DiagramPoint* previous,
                            uint32_t keyflags, bool notify)
{
    if (!IsRecordAt(index, record) || !moved || !previous)
        return -1;
    if (!IsBand(record->type))
        return FilterDiagramBase::MoveHandle(index, record, moved, previous, keyflags, notify);
    const int id = IdAt(index);
    if (!HasQDragFor(record->type))
        keyflags &= ~K_ALT;
    const uint32_t held = keyflags & K_MOUSELEFT;
    if (!(keyflags & K_ALT)) {
        moved->x = ClampHandle(moved->x, minfreq, maxfreq);
        if (moved->x != previous->x && notify)
            Notify(id, 2, held);
        moved->y = ClampHandle(moved->y, mingain, maxgain);
        if (moved->y != previous->y && notify)
            Notify(id, 3, held);
    } else {
        // The handle stays; the horizontal distance of the drag is the
        // bandwidth, so Q = f0 / (2·distance).
        if (dragq == 0.0f)
            dragq = record->q;
        const float d = static_cast<float>(2.0 * std::fabs(static_cast<double>(previous->x) - moved->x));
        float q = d > 0.0f ? previous->x / d : record->q;
        q = ClampHandle(q, minq, maxq);
        record->q = q;
        if (q != dragq && notify) {
            Notify(id, 4, held);
            if (!held)
                dragq = 0.0f;
        }
        const float h = previous->x / q * 0.5f;
        if (moved->x < previous->x - h)
            moved->x = previous->x - h;
        if (moved->x > previous->x + h)
            moved->x = previous->x + h;
        moved->y = previous->y;
        if (record->points.size() > 1) {
            record->points[1].x = moved->x;
            record->points[1].y = moved->y;
        }
        moved->x = previous->x;
    }
    InvalidateCache();
    return static_cast<int>(record->points.size());
}

int BandDiagram::Compute(int index, DiagramGraph* record, DiagramPoint* first, DiagramPoint* last, uint32_t keyflags,
                         bool clear, bool notify)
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
    if (record->type == BYPASS || !IsBand(record->type))
        return FilterDiagramBase::Compute(index, record, first, last, keyflags, clear, false);
    if (!record->points.empty() && !c->points.empty()) {
        const DiagramPoint& h = record->points[0];
        AddResponse(record->type, h.x, h.y, UsableQ(record->q), c->points.data(), c->points.size());
    }
    InvalidateCache();
    if (notify)
        Notify(id, 0, keyflags & K_MOUSELEFT);
    return static_cast<int>(c->points.size());
}
