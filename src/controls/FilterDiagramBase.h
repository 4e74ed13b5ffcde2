#pragma once
// A response display for a chain of filters on the x/y diagram: every filter
// is a graph with draggable handle points (frequency and gain, or threshold
// and ratio) and owns a second graph, its response curve, sampled on a grid
// common to all curves; one optional summation graph shows the sum of all
// responses. The owner learns of the user's handle moves through one listener
// (id, code, flags):
//   code 0 a curve was recomputed, 1 a filter's type changed, 2 a handle's x
//   (frequency, threshold) changed, 3 its y (gain) or ratio changed, 4 its Q
//   changed; flags is K_MOUSELEFT while the button still drags, 0 at the end.
//
// This class handles the types that need no filter maths (bypass, summation,
// linear interpolation through the handles, the linear reduction that samples
// the sum for FIR design); the equaliser, crossover and dynamics diagrams add
// theirs by overriding GetTypeName, SetType, MoveHandle and Compute, which
// every operation here calls virtually.
//
// The listener and the point callback run synchronously in the middle of an
// operation: they may read values and recompute, but must not add or remove
// graphs (the records are held by reference while they run).

#include "controls/CDiagram.h"

#include <cstdint>
#include <functional>
#include <vector>

class FilterDiagramBase : public CDiagram {
    Q_OBJECT

public:
    // Record types of the base (the subclasses use 1 and up).
    enum CurveType {
        CURVE = -1,       // the response curve of a filter or of the summation
        BYPASS = 0,       // "off/byp": one handle, contributes nothing
        SUMMATION = -2,   // holds the grid, shows the sum of all responses
        LINREDUCT = -3,   // handles on a linear grid sampling the sum
        LININTERP = 1000, // 256 handles, straight lines through them
    };
    // Filter ids from here on get no curve.
    static constexpr int NoCurveId = 1000;

    using Listener = std::function<void(int id, int code, uint32_t flags)>;

    explicit FilterDiagramBase(int pointcount, QWidget* parent = nullptr);
    ~FilterDiagramBase() override;

    virtual int GetTypeName(int id, const char* name);
    virtual int AddFilter(int type, QColor colour, QColor curvecolour, int linkorcompute, int id, bool handles);
    virtual int SetType(int id, int type);
    virtual void RemoveFilter(int id);
    virtual void ReinitAll(bool recompute);
    virtual void RecomputeAll(bool notify);
    virtual void SetPointCount(int n);
    virtual void ChangeType(int id, int type, bool recompute, bool notify);
    virtual int GetType(int id);
    virtual void UpdateSum(uint32_t flags, bool notify);
    virtual Listener SetListener(Listener l);
    virtual void AddListener(Listener l);
    virtual int AddCurve(int filterid, QColor colour);
    // Applies the type's rules to a handle just moved: `moved` points into
    // `record`, `previous` is its former (or reference) position. The record's
    // point count, -1 for a wrong index/record or a type not handled.
    virtual int MoveHandle(int index, DiagramGraph* record, DiagramPoint* moved, const DiagramPoint* previous,
                           uint32_t keyflags, bool notify);
    // Adds the record's response to its curve (clearing it first with
    // `clear`). The curve's point count, -1 for a wrong index/record, no curve
    // or a type not handled. `first` and `last` are the record's points.
    virtual int Compute(int index, DiagramGraph* record, DiagramPoint* first, DiagramPoint* last, uint32_t keyflags,
                        bool clear, bool notify);
    virtual void OnParamChanged(int index, int pointindex, const DiagramPoint* previous, uint32_t keyflags);
    virtual void MoveHandleByIndex(int index, int pointindex, const DiagramPoint* reference, uint32_t keyflags);
    virtual void AddPoint(int index, int, const DiagramPoint* point, int);

    void RecomputeFilter(int id, uint32_t flags, bool clear, bool notify);
    // An owner's setter of one handle coordinate: point `point` of the record
    // (graph `index`, filter `id`) takes `value` as its x or y, goes through
    // the handle rules as a move from where it was, and the record is
    // recomputed when asked. Nothing without a record.
    void SetHandleCoordinate(int id, int index, DiagramGraph* record, size_t point, bool isX, float value,
                             bool recompute, bool notify);
    // Spacing of the grid (not the axis: that is DiagramAxes::SetLogX).
    void SetLogX(bool log);
    int LinkedCurveOf(int id);
    int BuildGrid(int index);
    void RebuildGrid();
    int SetReduceGrid(int id, int xmax, int n);
    void LinkCurve(int id, int sumid);

    // Calls the listener when one is set.
    void Notify(int id, int code, uint32_t flags)
    {
        if (listener)
            listener(id, code, flags);
    }
    int IdAt(int index) const { return index >= 0 && index < GetGraphCount() ? graphs[index].first : -1; }
    DiagramGraph* RecordAt(int index)
    {
        return index >= 0 && index < GetGraphCount() ? &graphs[index].second : nullptr;
    }

    std::function<void(int id)> pointcallback;
    Listener listener;
    int pointcount;
    bool loggrid = true;
    bool autorecompute = false;

    // Adds to every curve point the straight-line interpolation through the
    // points p (in list order): a point with p[k-1].x <= x < p[k].x gets the
    // value on that segment, points outside get nothing; one point adds its y
    // everywhere.
    static void AddInterpolation(const std::vector<DiagramPoint>& p, std::vector<DiagramPoint>& curve);

protected:
    void paintEvent(QPaintEvent* event) override;
    int HandleSizeFor(bool handles) const { return IsEditable() && handles ? 12 : 1; }
    // The record of `id` when it exists and is not a curve; its index in `index`.
    DiagramGraph* FilterRecord(int id, int* index = nullptr);
    // The record at `index` when it is `record`.
    bool IsRecordAt(int index, const DiagramGraph* record) const
    {
        return record && index >= 0 && index < GetGraphCount() && &graphs[index].second == record;
    }
};
