#pragma once
// A scrolling strip chart of one or more integer channels: the newest value at
// the right edge, one pixel column per sample. Values are plotted as they
// arrive (event mode) or sampled every period (timed mode: the last value of
// the period, or the channel's minimum when none came). The plot is rendered
// into an image only when something changed; other repaints copy the image.
//
// The sampling period runs on the GUI-thread service's time callbacks, so the
// application's timers drive it and tests step a manual clock; destruction
// stops it. GUI thread only. Return codes: 0 done, -1 and -2 as listed.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <deque>
#include <vector>

class QPainter;

struct TimeChannel {
    struct Point {
        int value;
        int height;
    };
    std::deque<Point> points; // newest first
    QColor color = QColor(255, 0, 0);
    int lineWidth = 1;
    int minValue = 0;
    int maxValue = 1000;
    int history = 1000; // points kept beyond the plot width
    int plotWidth = 0;
    int plotHeight = 0;
    int mode = 0; // 0 vertical bars, 1 connected line, other dots

    // Pixels above the bottom of the plot, truncated.
    int HeightOf(int value) const;
    void Add(int value);
    void SetPlotSize(int w, int h);
};

class CTimeDiagram2 : public QWidget {
    Q_OBJECT
public:
    explicit CTimeDiagram2(QWidget* parent = nullptr);
    ~CTimeDiagram2() override;

    // Creates n channels once: -1 when already done, -2 for n < 1.
    int SetChannelCount(int n);
    // -1 before SetChannelCount, -2 for a channel that does not exist.
    int SetValue(int channel, int value);
    // -1 for a missing channel, -2 for min == max (no span to scale onto).
    int SetChannel(int channel, QColor colour, int lineWidth, int min, int max);
    // -1 for a missing channel.
    int GetChannelRange(int channel, int& min, int& max) const;
    int SetMode(int mode);
    // 0 event mode, 1 timed mode; -1 for other values.
    int SetTimeMode(int mode);
    // |period| below 100 ms -1, above 10000 ms -2.
    int SetTimerMs(int period);

    int GetChannelCount() const { return static_cast<int>(channels.size()); }
    // The getters below first take over a size change that the hidden
    // control has not been told of yet.
    const TimeChannel* GetChannel(int channel);
    int GetTimeMode() const { return timeMode; }
    int GetPeriodMs() const { return periodMs; }
    bool IsSampling() const { return timerRunning; }
    int GetPlotWidth()
    {
        SyncLayout();
        return plotWidth;
    }
    int GetPlotHeight()
    {
        SyncLayout();
        return plotHeight;
    }

    // Draws the channels at the plot's origin (also used by the benchmark to
    // draw the same geometry directly).
    void DrawChannels(QPainter& p) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

    // The plot height for a control height.
    virtual int PlotHeightFor(int h) const { return std::max(0, h - 4); }
    // True: the channels are rendered into the cached image with smoothing;
    // false: drawn over it with plain lines at every paint.
    virtual bool ChannelsInImage() const { return true; }

private:
    // Qt tells a hidden widget of a resize only when it is shown; the plot
    // size must follow at once, as values are scaled when they arrive.
    void SyncLayout();
    void StartTimer();
    void StopTimer();
    void Tick();
    void Render();
    static void DrawChannel(QPainter& p, const TimeChannel& c, bool smooth);

    std::vector<TimeChannel> channels;
    std::vector<int> latest;
    bool configured = false;
    int plotWidth = 0;
    int plotHeight = 0;
    QSize laidOut{-1, -1};
    int defaultMode = 0;
    QImage image;
    QImage background; // white and the shading, kept while the size stays
    int timeMode = 0;
    int periodMs = -1000;
    bool dirty = true;
    bool timerRunning = false;
};

// The same strip for voltage, current and power readings: the plot takes the full
// control height and the channels are drawn with plain lines over the image.
class CUIPMeter : public CTimeDiagram2 {
    Q_OBJECT
public:
    using CTimeDiagram2::CTimeDiagram2;

protected:
    int PlotHeightFor(int h) const override { return std::max(0, h); }
    bool ChannelsInImage() const override { return false; }
};
