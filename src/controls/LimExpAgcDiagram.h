#pragma once
// The static transfer curve of a dynamics block, output level over input
// level in dB: the diagonal up to the threshold, then the slope the ratio
// gives. The user drags the threshold handle along the diagonal (code 2 to
// the listener) and, on a dynamic equaliser, the end handle up and down to
// set the ratio (code 3); the owner reads the values with the accessors.
//
// A record has three points: p0 the fixed lower-left end of the diagonal, p1
// the threshold (t, t), p2 the right end at `maxthreshold`, whose height
// follows from the threshold and the ratio (stored in the record's `q`). The
// record draws no line; its curve shows the transfer curve.

#include "controls/FilterDiagramBase.h"

class LimExpAgcDiagram : public FilterDiagramBase {
    Q_OBJECT

public:
    enum DynType {
        DYNEQ = 1,  // threshold and end handle
        RMSLIM = 2, // threshold only, ratio fixed at 1 (flat above)
    };

    explicit LimExpAgcDiagram(int pointcount, QWidget* parent = nullptr);

    using FilterDiagramBase::AddCurve;
    // Adds a transfer curve; its id, -1 when the record cannot be found
    // afterwards.
    int AddCurve(int type, float threshold, float ratio, QColor colour, QColor curvecolour, bool compute, int id);

    // Sentinels: -200.0 for a missing id or a curve; 0.0 for other types
    // (and a threshold of a record with fewer than two points).
    float GetThreshold(int id);
    float GetRatio(int id);
    void SetThreshold(int id, float t, bool recompute, bool notify);
    void SetRatio(int id, float r, bool recompute, bool notify);

    int GetTypeName(int id, const char* name) override;
    int SetType(int id, int type) override;
    int MoveHandle(int index, DiagramGraph* record, DiagramPoint* moved, const DiagramPoint* previous,
                   uint32_t keyflags, bool notify) override;
    int Compute(int index, DiagramGraph* record, DiagramPoint* first, DiagramPoint* last, uint32_t keyflags, bool clear,
                bool notify) override;

    float minthreshold = -70.0f;
    float maxthreshold = 10.0f;
    float minratio = 0.0f;
    float maxratio = 1000000000.0f;

protected:
    static bool Handled(int type) { return type == BYPASS || type == DYNEQ || type == RMSLIM; }
    DiagramGraph* DynRecord(int id, int* index = nullptr);
};
