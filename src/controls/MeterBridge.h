#pragma once
// A row of seven vertical meters side by side: first the scale meter, which
// carries the labels of the scale, then six level meters that show values.
// All of them only display (no mouse or key input). The level meters share
// one process-wide style, the scale meter another; the bridge owns its
// meters and deletes them with itself. GUI thread only.

#include "controls/CMeter.h"

#include <QSplitter>

#include <memory>
#include <vector>

class MeterBridge : public QSplitter {
    Q_OBJECT
public:
    static constexpr int LEVEL_METERS = 6;

    explicit MeterBridge(QWidget* parent = nullptr);
    ~MeterBridge() override;

    // Green and magenta bars; the level style keeps the default margin, the
    // scale style has none. Shared by every bridge, never copied per meter.
    static const CMeter::Style& StyleLevel();
    static const CMeter::Style& StyleScale();

    CMeter& Scale() { return scale; }
    CMeter& Level(int i) { return *meters[static_cast<size_t>(i)]; }
    int GetLevelCount() const { return static_cast<int>(meters.size()); }

private:
    static void MakeDisplay(CMeter& m, const CMeter::Style& style);

    const CMeter::Style* levelStyle;
    std::vector<std::unique_ptr<CMeter>> meters;
    CMeter scale;
};
