#pragma once
// The arithmetic of the x/y diagram: its range, the value <-> pixel mapping,
// the tick lists and the cursors. The Qt diagram control derives from this
// class and adds graphs and painting; nothing here knows a toolkit, so the
// mapping and the tick rules are tested without a display.
//
// Values are 32-bit floats on purpose: tick values are accumulated and
// compared in floats, and doubles would give other ticks (0.1 steps drift).
//
// The four-value ranges are ordered xmin, xmax, ymax, ymin.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct DiagramPoint {
    // Flag bits of a point.
    static constexpr uint32_t Fixed = 1;       // never hit, selected or dragged
    static constexpr uint32_t Handle = 2;      // handle square (graphs without line)
    static constexpr uint32_t Segment = 4;     // segment from the previous point
    static constexpr uint32_t LabelX = 8;      // label shows x
    static constexpr uint32_t LabelY = 16;     // label shows y
    static constexpr uint32_t LabelIndex = 32; // label shows the point's index
    static constexpr uint32_t LabelName = 64;  // label shows the graph's name
    static constexpr uint32_t LabelBits = LabelX | LabelY | LabelIndex | LabelName;

    float x = 0;
    float y = 0;
    uint32_t flags = Handle | Segment;

    DiagramPoint() = default;
    DiagramPoint(float x_, float y_) : x(x_), y(y_) {}
};

struct DiagramTick {
    float value = 0;
    std::string label;
};

struct DiagramCursor {
    float value = 0;
    std::string name;
};

// A pixel rectangle with exclusive right and bottom edges: width is right - left.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct PixelPoint {
    int x = 0;
    int y = 0;
};

class DiagramAxes {
public:
    // Indexes into the four-value ranges.
    enum { XMIN = 0, XMAX = 1, YMAX = 2, YMIN = 3 };
    // A tick list never grows beyond this, whatever the range (deep zoom).
    static constexpr int MaxTicks = 1000;

    DiagramAxes();
    virtual ~DiagramAxes();
    DiagramAxes(const DiagramAxes&) = delete;
    DiagramAxes& operator=(const DiagramAxes&) = delete;

    // r in the order xmin, xmax, ymax, ymin. -1 when a pair has equal or
    // non-finite bounds (nothing changes); reversed pairs are swapped. With
    // `asdefault` the range becomes the default one and the cursors move to its
    // bounds (WhenCursor is called).
    int SetRange(const float r[4], bool asdefault);
    bool GetRange(float& xmin, float& xmax, float& ymin, float& ymax) const;
    void SetLimits(float xmin, float xmax, float ymin, float ymax);
    void SetLogX(bool on);
    void SetLogY(bool on);

    // Builds `out` for an axis from min to max; labels are "%g" texts. Keeps
    // `out` when min equals max and, on a logarithmic axis, when min is not
    // above 0 or a bound is not finite.
    static void MakeTicks(float min, float max, int count, const std::vector<float>& steps,
                          std::vector<DiagramTick>& out, bool log);
    // Both tick lists from the current range, under `lock`.
    void RebuildTicks();

    int XToPixel(const PixelRect& plot, float x) const;
    int YToPixel(const PixelRect& plot, float y) const;
    float PixelToX(const PixelRect& plot, int px) const;
    float PixelToY(const PixelRect& plot, int py) const;
    // Status: 0 mapped inside the range; 1 clamped onto the range (with
    // `clamp`); -1 outside the range (pixel still computed) or an empty plot
    // (out unchanged); -2 undefined (zero span, a logarithm of a value not
    // above 0, a non-finite coordinate; out unchanged).
    int ToPixel(const PixelRect& plot, const DiagramPoint& p, PixelPoint& out, bool clamp) const;
    int ToPixel(const DiagramPoint& p, PixelPoint& out, bool clamp) const { return ToPixel(plot, p, out, clamp); }
    bool InRange(const DiagramPoint& p) const;

    // Zoom and scroll arithmetic of the interaction; each gives the new
    // range in `out` (xmin, xmax, ymax, ymin) and false when nothing may change.
    //
    // Zoom around (cx, cy) by f (above 1 zooms in) starting from r; refused
    // when it would leave active limits, and for a centre or factor without a
    // defined result.
    bool ZoomedRange(const float r[4], float cx, float cy, float f, float out[4]) const;
    // Scroll r by fx and fy, the mouse movement in fractions of the control's
    // width and height: the content follows the mouse. Active limits stop it,
    // keeping the span.
    void ScrolledRange(const float r[4], float fx, float fy, float out[4]) const;
    // The range of a rubber-band rectangle from its corner values, widened to
    // the smallest spans; false when x0 equals x1 or ytop equals ybottom.
    bool RectRange(float x0, float x1, float ytop, float ybottom, float out[4]) const;
    // SetRange with the results above (not as default); -1 when nothing changed.
    int ZoomAround(const float r[4], float cx, float cy, float factor);
    int ScrollRange(const float r[4], float fx, float fy);

    // The label of a point: graph name, index, x, y as its flags ask, joined by ",".
    static std::string PointLabel(const DiagramPoint& p, int index, const std::string& name);
    // "%g" text of a float, as the tick labels show it.
    static std::string FormatG(float v);

    std::function<void()> WhenCursor;

    bool logx = false;
    bool logy = false;
    int xtickcount = 10;
    int ytickcount = 10;
    float range[4] = {10, 20000, 20, -60};
    float dragrange[4] = {10, 20000, 20, -60};
    float defrange[4] = {10, 20000, 20, -60};
    float limits[4] = {0, 0, 0, 0};
    float logrange[4] = {0, 0, 0, 0};
    bool uselimits = false;
    bool useminxspan = true;
    float minxspan = 0.000001f;
    bool useminyspan = true;
    float minyspan = 0.000001f;
    // Guarded by `lock`: the axes dialog builds them while painting reads them.
    std::vector<DiagramTick> xticks;
    std::vector<DiagramTick> yticks;
    std::vector<DiagramCursor> xcursors;
    std::vector<DiagramCursor> ycursors;
    bool cursormoved = false;
    std::vector<float> xsteps;
    std::vector<float> ysteps;
    mutable std::mutex lock;
    // The plot rectangle in pixels, kept by the control on every layout.
    PixelRect plot;

protected:
    // What is shown changed (range, axes): the control drops its cached
    // picture and repaints.
    virtual void AxesChanged() {}
    void ComputeLogRange();
};
