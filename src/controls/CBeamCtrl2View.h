#pragma once
// The beam-steering view: the line arrays of the engine seen from the side in a
// room section, over a colour map of the sound level they produce; listening
// areas as lines, two measuring cursors (left and right click), a mouse
// readout in the top bar, and below the map a plot of the level along the
// selected listening area with a marker that follows the mouse.
//
// The engine stays free of the toolkit; this widget hooks into its two
// notifications: a parameter change rebuilds the cursor readouts, and Update()
// marks the map for recomputation and asks for a repaint 100 ms later (a newer
// request replaces a pending one), so a burst of device values costs one map.
// The map is computed at the next paint only when marked, in parallel rows.
//
// Lengths given to the setters arrive in the installation's unit (feet are
// converted and rounded to whole metres); the readouts show that unit.

// moc's own preprocessor stops at the standard <numbers> header that the
// engine uses; it needs nothing of the engine's declarations.
#ifndef Q_MOC_RUN
#include "beam/BeamLevelMap.h"
#include "beam/CBeamCtrl2.h"
#endif

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CBeamCtrl2View : public QWidget, public CBeamCtrl2 {
    Q_OBJECT
public:
    static constexpr int NoMarker = INT_MIN;

    explicit CBeamCtrl2View(QWidget* parent = nullptr);
    ~CBeamCtrl2View() override;

    // Where the view and the engine learn whether lengths are in feet (the
    // installation's unit setting); unset means metres.
    void SetLengthUnitQuery(std::function<bool()> isFeet);

    int SetViewWidth(float length);
    int SetViewDepth(float length);
    int SetArea(int i, float x1, float y1, float x2, float y2);
    int SetAreaMetres(int i, float x1, float y1, float x2, float y2);
    // i = -1 selects none; a null title keeps the current one.
    int SelectArea(int i, const char* newTitle);
    bool IsCursorSet(int which) const;
    void SetTextColor(const QColor& colour);
    void ResetCursors();
    // Workers that compute the map's rows (1: on the GUI thread).
    void SetMapThreads(int n) { mapThreads = n < 1 ? 1 : n; }

    std::string title;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 230;
    std::vector<BeamListeningArea> areas;
    int cursor1X = -1, cursor1Y = -1, cursor2X = -1, cursor2Y = -1;
    float cursor1PosX = 0, cursor1PosY = 0, cursor2PosX = 0, cursor2PosY = 0; // metres
    std::string mouseText, cursor1Text, cursor2Text, readoutText;
    // A line the owner shows above the area plot (what the steering sets).
    std::string note;

    // What the view shows, for owners and tests.
    float GetViewWidth() const { return viewWidth; }
    float GetViewDepth() const { return viewDepth; }
    int GetSelectedArea() const { return selectedArea; }
    int GetMarkerX() const { return markerX; }
    const QImage& MapImage() const { return mapImage; }
    const QImage& AreaImage() const { return areaImage; }
    QString ReadoutShown() const { return readout->text(); }
    // The "Pos=[x : y]" text of the last paint, empty when no marker was drawn.
    QString MarkerTextShown() const { return markerText; }
    int MapComputations() const { return mapComputations; }
    int RepaintRequests() const { return repaintRequests; }
    bool IsRecomputePending() const { return recompute; }
    const BeamLevelMap& Map() const { return map; }

protected:
    void RefreshCursors() override;
    void OnUpdated() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool Feet() const { return isFeet && isFeet(); }
    float ToMetresRounded(float length) const;
    double InUnit(double metres) const;
    std::vector<BeamArray> Snapshot();
    QSize MapSize() const;
    BeamLevelMap Probe();
    void ComputeAreaPlot(int w, int h);
    // The map's scales: distance along its bottom, height along its left
    // side, in the unit of length.
    void DrawScales(QPainter& p, int mapW, int mapH) const;
    // Each element of an enabled array, along its outline.
    void DrawElements(QPainter& p, int i) const;
    void JoinReadouts();
    std::string CursorText(int which, float mx, float my, float level) const;

    BeamLevelMap map;
    QImage mapImage;
    QImage areaImage;
    int markerX = NoMarker;
    int markerY = NoMarker;
    int selectedArea = -1;
    float viewWidth = 15.0f;
    float viewDepth = 8.0f;
    bool recompute = true;
    QLabel* readout = nullptr;
    QString markerText;
    std::function<bool()> isFeet;
    int mapThreads = 1;
    int mapComputations = 0;
    int repaintRequests = 0;
};
