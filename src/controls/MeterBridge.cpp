#include "controls/MeterBridge.h"

namespace {

CMeter::Style BridgeStyle(int scalewidth)
{
    CMeter::Style s = CMeter::StyleDefault();
    s.low = QColor(0, 255, 0);
    s.high = QColor(255, 0, 255);
    s.scalewidth = scalewidth;
    return s;
}

} // namespace

const CMeter::Style& MeterBridge::StyleLevel()
{
    static const CMeter::Style s = BridgeStyle(CMeter::StyleDefault().scalewidth);
    return s;
}

const CMeter::Style& MeterBridge::StyleScale()
{
    static const CMeter::Style s = BridgeStyle(0);
    return s;
}

void MeterBridge::MakeDisplay(CMeter& m, const CMeter::Style& style)
{
    m.SetOrientation(true);
    m.ShowValueText(false);
    // A pure display: it takes neither the mouse nor the keys.
    m.setEnabled(false);
    m.setFocusPolicy(Qt::NoFocus);
    m.SetStyle(style);
}

MeterBridge::MeterBridge(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), levelStyle(&StyleLevel()), scale(0.0, 1.0)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
    setPalette(pal);
    setChildrenCollapsible(false);
    MakeDisplay(scale, StyleScale());
    addWidget(&scale);
    for (int i = 0; i < LEVEL_METERS; ++i) {
        meters.push_back(std::make_unique<CMeter>(0.0, 1.0));
        MakeDisplay(*meters.back(), *levelStyle);
        // The scale beside them carries the numbers: a level meter keeps its
        // mark but writes no number, which it would write over its own bar.
        for (CMeter::Mark& m : meters.back()->marks)
            m.text = " ";
        addWidget(meters.back().get());
    }
}

MeterBridge::~MeterBridge()
{
    // The meters go before the splitter that holds them as children.
    meters.clear();
}
