#include "controls/FilterDiagramBase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A grid never grows beyond this many points, whatever an owner asks for.
constexpr int MaxGridPoints = 1 << 20;

} // namespace

FilterDiagramBase::FilterDiagramBase(int n, QWidget* parent) : CDiagram(parent), pointcount(n)
{
    editpoints = true;
    WhenDrag = [this](int graph, int point, const DiagramPoint& previous, uint32_t keyflags) {
        OnParamChanged(graph, point, &previous, keyflags);
    };
    WhenRelease = [this](int graph, int point, const DiagramPoint& start, uint32_t keyflags) {
        MoveHandleByIndex(graph, point, &start, keyflags);
    };
}

FilterDiagramBase::~FilterDiagramBase()
{
    // The diagram's own destruction may still end a drag (focus, hide): it
    // must not reach the overrides of a half-destroyed object or the owner.
    WhenDrag = nullptr;
    WhenRelease = nullptr;
    listener = nullptr;
    pointcallback = nullptr;
}

void FilterDiagramBase::paintEvent(QPaintEvent* event)
{
    CDiagram::paintEvent(event);
}

DiagramGraph* FilterDiagramBase::FilterRecord(int id, int* index)
{
    const int i = FindGraph(id);
    if (i < 0 || graphs[i].second.type == CURVE)
        return nullptr;
    if (index)
        *index = i;
    return &graphs[i].second;
}

int FilterDiagramBase::GetTypeName(int id, const char* name)
{
    DiagramGraph* r = FilterRecord(id);
    if (!r)
        return -1;
    if (name) {
        r->name = name;
        InvalidateCache();
        return 0;
    }
    const char* own = nullptr;
    switch (r->type) {
    case BYPASS:
        own = "off/byp";
        break;
    case SUMMATION:
        own = "SUMMATION";
        break;
    case LINREDUCT:
        own = "LINREDUCT";
        break;
    case LININTERP:
        own = "LININTERP";
        break;
    default:
        return -1;
    }
    r->name = own;
    InvalidateCache();
    return 0;
}

int FilterDiagramBase::AddFilter(int type, QColor colour, QColor curvecolour, int linkorcompute, int id, bool handles)
{
    const int gid = AddGraph({}, colour, 0, false, id);
    if (gid < 0)
        return -1;
    {
        DiagramGraph* r = GetGraph(gid);
        r->handles = handles;
        r->movex = true;
        r->movey = true;
        r->handlesize = HandleSizeFor(handles);
        r->linewidth = 1;
        r->type = type;
        r->linked = -1;
    }
    if (type == LINREDUCT) {
        GetGraph(gid)->linked = linkorcompute;
    } else {
        const int curve = AddCurve(gid, curvecolour);
        GetGraph(gid)->linked = curve;
    }
    SetType(gid, type);
    GetTypeName(gid, nullptr);
    if (linkorcompute & 0xff) {
        const int index = FindGraph(gid);
        DiagramGraph* r = RecordAt(index);
        if (r && !r->points.empty())
            Compute(index, r, r->points.data(), r->points.data() + r->points.size(), 0, true, false);
        UpdateSum(0, false);
    }
    return gid;
}

int FilterDiagramBase::SetType(int id, int type)
{
    int index = -1;
    DiagramGraph* r = FilterRecord(id, &index);
    if (!r)
        return -1;
    float x0 = 1000.0f;
    float y0 = 0.0f;
    if (!r->points.empty()) {
        x0 = r->points[0].x;
        y0 = r->points[0].y;
    }
    r->handlesize = IsEditable() ? 12 : 1;
    switch (type) {
    case LININTERP: {
        std::vector<DiagramPoint> pts;
        pts.reserve(256);
        const float l0 = static_cast<float>(std::log10(20.0));
        const float l1 = static_cast<float>(std::log10(20020.0));
        for (int i = 0; i < 256; ++i) {
            const float k = static_cast<float>(i) * 0.00390625f;
            const float x = loggrid ? static_cast<float>(std::pow(10.0, static_cast<double>(l0 + k * (l1 - l0))))
                                    : 20.0f + k * 20000.0f;
            pts.emplace_back(x, y0);
        }
        r->points = std::move(pts);
        r->linewidth = 1;
        break;
    }
    case BYPASS: {
        DiagramPoint p(x0, y0);
        p.flags |= DiagramPoint::LabelName;
        r->points.assign(1, p);
        break;
    }
    case LINREDUCT: {
        const int n = r->points.empty() ? 256 : static_cast<int>(r->points.size());
        std::vector<DiagramPoint> pts;
        pts.reserve(static_cast<size_t>(n));
        pts.emplace_back(1.0f, y0);
        for (int i = 1; i < n; ++i)
            pts.emplace_back(static_cast<float>(i) * 24000.0f / static_cast<float>(n), y0);
        r->points = std::move(pts);
        r->linewidth = 1;
        break;
    }
    case SUMMATION: {
        const int old = r->type;
        r->type = CURVE;
        BuildGrid(index);
        r->type = old;
        r->handles = false;
        r->movex = true;
        r->movey = true;
        r->handlesize = 0;
        r->linewidth = 3;
        if (DiagramGraph* c = GetGraph(r->linked))
            c->linewidth = 0;
        break;
    }
    default:
        return -1;
    }
    r->type = type;
    InvalidateCache();
    return static_cast<int>(r->points.size());
}

void FilterDiagramBase::RemoveFilter(int id)
{
    DiagramGraph* r = GetGraph(id);
    if (!r)
        return;
    if (r->type == CURVE) {
        RemoveGraph(id, true);
        return;
    }
    const int linked = r->linked;
    RemoveGraph(id, true);
    const DiagramGraph* c = GetGraph(linked);
    if (!c || c->type != CURVE)
        return;
    RemoveGraph(linked, true);
    if (GetGraphCount() > 0) {
        UpdateSum(0, false);
        Refresh();
    }
}

void FilterDiagramBase::ReinitAll(bool recompute)
{
    std::vector<int> ids;
    ids.reserve(graphs.size());
    for (const auto& [id, g] : graphs)
        ids.push_back(id);
    for (const int id : ids)
        SetType(id, GetType(id));
    if (recompute) {
        RecomputeAll(false);
        Refresh();
    }
}

void FilterDiagramBase::RecomputeAll(bool notify)
{
    for (int i = 0; i < GetGraphCount(); ++i) {
        DiagramGraph* r = RecordAt(i);
        if (!r->points.empty())
            Compute(i, r, r->points.data(), r->points.data() + r->points.size(), 0, true, notify);
    }
    UpdateSum(0, notify);
}

void FilterDiagramBase::SetPointCount(int n)
{
    pointcount = n;
    RebuildGrid();
    RecomputeAll(false);
}

void FilterDiagramBase::ChangeType(int id, int type, bool recompute, bool notify)
{
    const DiagramGraph* r = FilterRecord(id);
    if (!r || r->type == type)
        return;
    SetType(id, type);
    GetTypeName(id, nullptr);
    if (notify)
        Notify(id, 1, 0);
    if (recompute) {
        RecomputeFilter(id, 0, true, notify);
        Refresh();
    }
}

int FilterDiagramBase::GetType(int id)
{
    const DiagramGraph* r = GetGraph(id);
    return r ? r->type : -1;
}

void FilterDiagramBase::UpdateSum(uint32_t flags, bool notify)
{
    int si = -1;
    for (int i = 0; i < GetGraphCount() && si < 0; ++i)
        if (graphs[i].second.type == SUMMATION)
            si = i;
    if (si < 0)
        return;
    DiagramGraph& s = graphs[si].second;
    for (DiagramPoint& p : s.points)
        p.y = 0.0f;
    for (const auto& [id, r] : graphs) {
        if (r.type < 1)
            continue;
        const DiagramGraph* c = GetGraph(LinkedCurveOf(id));
        if (!c)
            continue;
        // All curves share one grid, but an owner may have changed one in
        // place: never read past the shorter of the two.
        const size_t n = std::min(s.points.size(), c->points.size());
        for (size_t j = 0; j < n; ++j)
            s.points[j].y += c->points[j].y;
    }
    if (DiagramGraph* l = GetGraph(s.linked); l && l != &s) {
        const size_t n = std::min(s.points.size(), l->points.size());
        for (size_t j = 0; j < n; ++j)
            l->points[j].y = s.points[j].y;
    }
    InvalidateCache();
    if (notify)
        Notify(graphs[si].first, 0, flags & K_MOUSELEFT);
}

FilterDiagramBase::Listener FilterDiagramBase::SetListener(Listener l)
{
    listener = std::move(l);
    return listener;
}

void FilterDiagramBase::AddListener(Listener l)
{
    if (!l)
        return;
    if (!listener) {
        listener = std::move(l);
        return;
    }
    listener = [first = std::move(listener), then = std::move(l)](int id, int code, uint32_t flags) {
        first(id, code, flags);
        then(id, code, flags);
    };
}

int FilterDiagramBase::AddCurve(int filterid, QColor colour)
{
    if (filterid >= NoCurveId)
        return -1;
    const int cid = AddGraph({}, colour, 1, false, -1);
    if (cid < 0)
        return -1;
    DiagramGraph* c = GetGraph(cid);
    c->handles = false;
    c->movex = true;
    c->movey = true;
    c->handlesize = 0;
    c->linewidth = 2;
    c->linked = -1;
    c->type = CURVE;
    c->name.clear();
    BuildGrid(FindGraph(cid));
    InvalidateCache();
    return cid;
}

int FilterDiagramBase::MoveHandle(int index, DiagramGraph* record, DiagramPoint* moved, const DiagramPoint* previous,
                                  uint32_t keyflags, bool notify)
{
    if (!IsRecordAt(index, record) || !moved || !previous)
        return -1;
    const int id = IdAt(index);
    switch (record->type) {
    case LINREDUCT:
        // Its points sit on a fixed linear grid: only their y may follow.
        // The release compares with the press position instead of the
        // point's former place; taking that x would shift the grid point by
        // the distance between the press and the point.
        if (keyflags & K_MOUSELEFT)
            moved->x = previous->x;
        if (keyflags != 0)
            InvalidateCache();
        break;
    case LININTERP:
        break;
    case BYPASS:
        if (moved->x != previous->x && notify)
            Notify(id, 2, keyflags & K_MOUSELEFT);
        if (moved->y != previous->y && notify)
            Notify(id, 3, keyflags & K_MOUSELEFT);
        InvalidateCache();
        break;
    default:
        return -1;
    }
    return static_cast<int>(record->points.size());
}

int FilterDiagramBase::Compute(int index, DiagramGraph* record, DiagramPoint*, DiagramPoint*, uint32_t keyflags,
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
    switch (record->type) {
    case BYPASS:
    case SUMMATION:
        break;
    case LININTERP:
    case LINREDUCT:
        AddInterpolation(record->points, c->points);
        break;
    default:
        return -1;
    }
    InvalidateCache();
    if (notify)
        Notify(id, 0, keyflags & K_MOUSELEFT);
    return static_cast<int>(c->points.size());
}

void FilterDiagramBase::AddInterpolation(const std::vector<DiagramPoint>& p, std::vector<DiagramPoint>& curve)
{
    if (p.size() == 1) {
        for (DiagramPoint& cp : curve)
            cp.y += p[0].y;
        return;
    }
    for (size_t k = 1; k < p.size(); ++k) {
        const DiagramPoint& a = p[k - 1];
        const DiagramPoint& b = p[k];
        for (DiagramPoint& cp : curve)
            if (a.x <= cp.x && cp.x < b.x)
                cp.y += a.y + (b.y - a.y) * (cp.x - a.x) / (b.x - a.x);
    }
}

void FilterDiagramBase::OnParamChanged(int index, int pointindex, const DiagramPoint* previous, uint32_t keyflags)
{
    DiagramGraph* r = RecordAt(index);
    if (!r || pointindex < 0 || pointindex >= static_cast<int>(r->points.size()))
        return;
    const int id = IdAt(index);
    MoveHandle(index, r, &r->points[pointindex], previous, keyflags, true);
    if (autorecompute) {
        RecomputeFilter(id, keyflags, true, true);
        UpdateSum(keyflags, true);
    }
}

void FilterDiagramBase::MoveHandleByIndex(int index, int pointindex, const DiagramPoint* reference, uint32_t keyflags)
{
    DiagramGraph* r = RecordAt(index);
    if (!r || pointindex < 0 || pointindex >= static_cast<int>(r->points.size()))
        return;
    const int id = IdAt(index);
    MoveHandle(index, r, &r->points[pointindex], reference, keyflags, true);
    Refresh();
    if (pointcallback)
        pointcallback(id);
}

void FilterDiagramBase::AddPoint(int index, int, const DiagramPoint* point, int)
{
    DiagramGraph* r = RecordAt(index);
    if (!r)
        return;
    const int id = IdAt(index);
    if (r->type != LINREDUCT && point) {
        DiagramPoint p = *point;
        if (r->type == LININTERP)
            p.flags &= ~DiagramPoint::Segment;
        r->points.push_back(p);
        InvalidateCache();
    }
    if (pointcallback)
        pointcallback(id);
}

void FilterDiagramBase::SetHandleCoordinate(int id, int index, DiagramGraph* record, size_t point, bool isX,
                                            float value, bool recompute, bool notify)
{
    if (!record)
        return;
    if (record->points.size() > point) {
        const DiagramPoint copy = record->points[point];
        (isX ? record->points[point].x : record->points[point].y) = value;
        MoveHandle(index, record, &record->points[point], &copy, 0, notify);
    }
    if (recompute) {
        RecomputeFilter(id, 0, true, notify);
        Refresh();
    }
}

void FilterDiagramBase::RecomputeFilter(int id, uint32_t flags, bool clear, bool notify)
{
    if (id < 0)
        return;
    const int index = FindGraph(id);
    if (index < 0)
        return;
    DiagramGraph* r = RecordAt(index);
    if (!r->points.empty())
        Compute(index, r, r->points.data(), r->points.data() + r->points.size(), 0, clear, notify);
    UpdateSum(flags, notify);
}

void FilterDiagramBase::SetLogX(bool log)
{
    loggrid = log;
    RebuildGrid();
    RecomputeAll(false);
}

int FilterDiagramBase::LinkedCurveOf(int id)
{
    const DiagramGraph* r = GetGraph(id);
    if (!r || r->type == CURVE)
        return -1;
    const DiagramGraph* c = GetGraph(r->linked);
    if (!c || c == r || c->type != CURVE)
        return -1;
    return r->linked;
}

int FilterDiagramBase::BuildGrid(int index)
{
    DiagramGraph* r = RecordAt(index);
    if (!r)
        return -1;
    if (r->type != CURVE)
        return -2;
    const int n = std::clamp(pointcount, 0, MaxGridPoints);
    const float xmin = defrange[XMIN];
    const float xmax = defrange[XMAX];
    // A device page holds several diagrams of a few curves each, all on the
    // same frequency grid: the last grid made is kept, as a page seen for
    // the first time otherwise spends a power per point of every curve.
    struct Grid {
        int n = -1;
        float xmin = 0, xmax = 0;
        bool log = false;
        std::vector<DiagramPoint> points;
    };
    thread_local Grid last;
    if (last.n == n && last.xmin == xmin && last.xmax == xmax && last.log == loggrid) {
        r->points = last.points;
        InvalidateCache();
        return n;
    }
    std::vector<DiagramPoint> pts;
    pts.reserve(static_cast<size_t>(n));
    // A logarithmic grid needs a positive range; otherwise it is spaced
    // linearly, so no point of a curve is ever infinite or NaN.
    if (loggrid && xmin > 0.0f && xmax > 0.0f) {
        const float l0 = static_cast<float>(std::log10(static_cast<double>(xmin)));
        const float l1 = static_cast<float>(std::log10(static_cast<double>(xmax)));
        for (int i = 0; i < n; ++i) {
            const float e = l0 + static_cast<float>(i) * (l1 - l0) / static_cast<float>(n);
            pts.emplace_back(static_cast<float>(std::pow(10.0, static_cast<double>(e))), 0.0f);
        }
    } else {
        for (int i = 0; i < n; ++i)
            pts.emplace_back(xmin + static_cast<float>(i) * (xmax - xmin) / static_cast<float>(n), 0.0f);
    }
    last = Grid{n, xmin, xmax, loggrid, pts};
    r->points = std::move(pts);
    InvalidateCache();
    return n;
}

void FilterDiagramBase::RebuildGrid()
{
    for (int i = 0; i < GetGraphCount(); ++i)
        if (graphs[i].second.type == CURVE)
            BuildGrid(i);
    for (int i = 0; i < GetGraphCount(); ++i) {
        DiagramGraph& r = graphs[i].second;
        if (r.type != SUMMATION)
            continue;
        r.type = CURVE;
        BuildGrid(i);
        r.type = SUMMATION;
    }
}

int FilterDiagramBase::SetReduceGrid(int id, int xmax, int n)
{
    DiagramGraph* r = GetGraph(id);
    if (!r)
        return -1;
    if (r->type != LINREDUCT)
        return -2;
    n = std::min(n, MaxGridPoints);
    std::vector<DiagramPoint> pts;
    if (n >= 1) {
        pts.reserve(static_cast<size_t>(n));
        pts.emplace_back(1.0f, 0.0f);
        for (int i = 1; i < n; ++i)
            pts.emplace_back(static_cast<float>(i) * static_cast<float>(xmax) / static_cast<float>(n), 0.0f);
    }
    r->points = std::move(pts);
    InvalidateCache();
    return n;
}

void FilterDiagramBase::LinkCurve(int id, int sumid)
{
    int ri = -1;
    if (id >= 0) {
        ri = FindGraph(id);
    } else {
        for (int i = 0; i < GetGraphCount() && ri < 0; ++i)
            if (graphs[i].second.type == LINREDUCT)
                ri = i;
    }
    if (ri < 0)
        return;
    const int rid = graphs[ri].first;
    const int ci = FindGraph(graphs[ri].second.linked);
    if (ci < 0)
        return;
    int si = -1;
    if (sumid >= 0) {
        si = FindGraph(sumid);
    } else {
        for (int i = 0; i < GetGraphCount() && si < 0; ++i)
            if (graphs[i].second.type == SUMMATION)
                si = i;
    }
    const int sci = si < 0 ? -1 : FindGraph(graphs[si].second.linked);
    DiagramGraph& r = graphs[ri].second;
    DiagramGraph& c = graphs[ci].second;
    if (si < 0 || sci < 0) {
        // The record linked to itself keeps its points (the reduction grid).
        if (ci != ri)
            c.points.clear();
        for (DiagramPoint& p : r.points)
            p.y = 0.0f;
    } else if (c.type == CURVE && ci != sci) {
        // Sample through the linked curve: it takes the linear grid, the
        // record the summed response, and the record's interpolation through
        // those points lands on the grid.
        const DiagramGraph& sc = graphs[sci].second;
        c.points = r.points;
        r.points = sc.points;
        Compute(ri, &r, r.points.data(), r.points.data() + r.points.size(), 0, true, false);
        r.points = c.points;
        c.points = graphs[sci].second.points;
        c.visible = false;
    } else {
        // No curve of its own to sample through (linked to itself or to a
        // filter): the record's y become the straight-line interpolation of
        // the summed response at its x, and no other graph is touched.
        for (DiagramPoint& p : r.points)
            p.y = 0.0f;
        AddInterpolation(graphs[sci].second.points, r.points);
    }
    Notify(rid, 0, 0);
    InvalidateCache();
}
