// A sound engineer on a device's user page makes each filter heard there:
// an equaliser band, a crossover slope, a FIR band and a limiter, by typing
// its value into the field beside the diagram or dragging the diagram's
// handle. A band that was off comes on as the type a sound engineer reaches
// for first (a peaking band, a Linkwitz-Riley 24 dB slope), the device
// receives that type and the value, and the diagram draws a curve that is no
// longer flat (the limiter's bends at its new threshold).
#include "ScreenHelpers.h"

#include "controls/BandDiagram.h"
#include "controls/LimExpAgcDiagram.h"
#include "controls/engine/BandMagnitude.h"
#include "controls/engine/SlopeMagnitude.h"
#include "foundation/ASPPacket.h"

#include <QComboBox>
#include <QMouseEvent>

#include <cmath>
#include <ostream>

namespace program {
namespace {

constexpr const char* kAt = "127.0.94.2";
constexpr int kVorn24 = 112, kDrevo8D = 99, kTrux = 125;

enum class How { Typed, Dragged };
enum class Curve { Band, Limiter };

struct Case {
    const char* name;
    int family;
    How how;
    const char* control; // the field typed into, or the diagram dragged on
    const char* diagram; // the diagram that draws the filter
    int cls;
    int band;     // the band's first object (its type), the diagram's id of it
    int typeObj;  // -1: the filter has no type (a limiter)
    int onType;   // what the band must come on as
    int valueObj; // the object typed or dragged
    const char* typed;
    int want; // what the device holds after the typing
    Curve curve;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

const Case kCases[] = {
    {"EqTyped", kVorn24, How::Typed, "Out 1 EQ 1 gain", "Out 1 EQ", 80, 10, 10, bandmag::IIR_PEAKEQ, 12, "6", 60,
     Curve::Band},
    {"EqTypedOnDrevo8D", kDrevo8D, How::Typed, "Out 1 EQ 1 gain", "Out 1 EQ", 80, 10, 10, bandmag::IIR_PEAKEQ, 12,
     "-4.5", -45, Curve::Band},
    {"EqTypedOnTrux", kTrux, How::Typed, "Out 1 EQ 1 gain", "Out 1 EQ", 80, 10, 10, bandmag::IIR_PEAKEQ, 12, "3", 30,
     Curve::Band},
    {"EqDragged", kVorn24, How::Dragged, "Out 1 EQ", "Out 1 EQ", 80, 14, 14, bandmag::IIR_PEAKEQ, 16, "", 0,
     Curve::Band},
    {"CrossoverTyped", kVorn24, How::Typed, "Out 1 high pass Hz", "crossover", 60, 10, 10, slopemag::LRBWHP24, 11,
     "120", 120, Curve::Band},
    {"CrossoverLowPassTyped", kVorn24, How::Typed, "Out 1 low pass Hz", "crossover", 60, 14, 14, slopemag::LRBWTP24, 15,
     "2500", 2500, Curve::Band},
    {"CrossoverDragged", kVorn24, How::Dragged, "crossover", "crossover", 60, 10, 10, slopemag::LRBWHP24, 11, "", 0,
     Curve::Band},
    {"FirTyped", kVorn24, How::Typed, "Out 1 FIR band 2 gain", "Out 1 FIR diagram", 40, 14, 14, bandmag::IIR_PEAKEQ, 16,
     "5", 50, Curve::Band},
    {"FirDragged", kVorn24, How::Dragged, "Out 1 FIR diagram", "Out 1 FIR diagram", 40, 10, 10, bandmag::IIR_PEAKEQ, 12,
     "", 0, Curve::Band},
    {"LimiterTyped", kVorn24, How::Typed, "Out 1 RMS threshold", "dynamics", 28, 10, -1, 0, 10, "-12", -120,
     Curve::Limiter},
    {"LimiterDragged", kVorn24, How::Dragged, "dynamics", "dynamics", 28, 10, -1, 0, 10, "", 0, Curve::Limiter},
};

class UserFiltersTest : public ProgramTest, public ::testing::WithParamInterface<Case> {};

int Held(dspemu::EmuDevice& d, int cls, int obj)
{
    const auto v = d.Objects().GetInts(cls, obj);
    return v.empty() ? INT32_MIN : v[0];
}

// The device received a write of the object since the mark and holds value.
bool Wrote(dspemu::EmuDevice& d, std::size_t from, int cls, int obj, int value)
{
    const auto all = d.Record().Snapshot();
    bool written = false;
    for (std::size_t i = from; i < all.size(); ++i)
        written = written || (all[i].Command() == ASP_CMD_WRITE && all[i].cls == cls && all[i].obj == obj);
    return written && Held(d, cls, obj) == value;
}

void MoveHeld(QWidget& c, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(c.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&c, &e);
}

// The drawn response of the band (the curve linked to its record).
const std::vector<DiagramPoint>* Drawn(FilterDiagramBase& d, int band)
{
    const DiagramGraph* g = d.GetGraph(d.LinkedCurveOf(band));
    return g ? &g->points : nullptr;
}

// The largest distance of the band's curve from 0 dB.
float Deepest(FilterDiagramBase& d, int band)
{
    float most = 0.0f;
    if (const auto* p = Drawn(d, band))
        for (const DiagramPoint& q : *p)
            most = std::max(most, std::fabs(q.y));
    return most;
}

// Where the limiter's transfer curve leaves the diagonal: the lowest input
// whose output lies clearly below it (the diagram's top when none does).
float BendsAt(FilterDiagramBase& d, int band)
{
    float at = 1e9f;
    if (const auto* p = Drawn(d, band))
        for (const DiagramPoint& q : *p)
            if (q.y < q.x - 0.05f)
                at = std::min(at, q.x);
    return at;
}

} // namespace

TEST_P(UserFiltersTest, AFilterSetOnTheUserPageIsHeardAndDrawn)
{
    const Case& k = GetParam();
    ASSERT_TRUE(StartDevices({{kAt, k.family}}));
    dspemu::EmuDevice& dev = *devices[0];
    if (k.typeObj >= 0)
        ASSERT_EQ(Held(dev, k.cls, k.typeObj), 0) << "the band is not off at the start";
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const int id = DeviceAt(w, kAt)->GetDevId();
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        CFactory* page = PageScreen(w, id);
        CBase* control = Control(page, k.control);
        CBase* diagramObject = Control(page, k.diagram);
        ASSERT_TRUE(control && diagramObject) << "the user page has no " << k.control << " or " << k.diagram;
        auto* diagram = dynamic_cast<FilterDiagramBase*>(diagramObject->GetCtrl());
        ASSERT_NE(diagram, nullptr);
        BringForward(diagram);
        ASSERT_TRUE(RunEventsUntil([&] { return diagram->isVisible() && Drawn(*diagram, k.band); }));
        const float bentAt = BendsAt(*diagram, k.band);
        if (k.curve == Curve::Band)
            EXPECT_LT(Deepest(*diagram, k.band), 0.01f) << "the curve of a band that is off is not flat";
        const std::size_t mark = dev.Record().Snapshot().size();

        int want = k.want, band = k.band, typeObj = k.typeObj, valueObj = k.valueObj;
        if (k.how == How::Typed) {
            TypeInto(control, k.typed);
        } else {
            // The handle taken where it is drawn and moved up and to the right.
            PixelPoint h;
            DiagramPoint at;
            if (k.curve == Curve::Band) {
                auto& b = static_cast<BandDiagram&>(*diagram);
                at = DiagramPoint(b.GetFreq(k.band), b.GetGain(k.band));
            } else {
                const float t = static_cast<LimExpAgcDiagram&>(*diagram).GetThreshold(k.band);
                at = DiagramPoint(t, t);
            }
            diagram->ToPixel(at, h, false);
            QPoint p(h.x, h.y);
            QTest::mousePress(diagram, Qt::LeftButton, {}, p);
            ASSERT_GE(diagram->active, 0) << "the press took no handle";
            // Handles of bands not yet used lie on one another: the press
            // takes the topmost, which must be one of the kind's bands.
            const int took = diagram
                                 ->graphs[static_cast<std::size_t>(
                                     diagram->selection[static_cast<std::size_t>(diagram->active)].x())]
                                 .first;
            ASSERT_EQ((took - k.band) % 4, 0) << "the press took " << took;
            band = took;
            typeObj = k.typeObj >= 0 ? took : -1;
            valueObj = took + (k.valueObj - k.band);
            // A crossover slope's handle stays on its axis and a limiter's on
            // its diagonal: both move with the mouse sideways.
            const QPoint step = k.curve == Curve::Limiter ? QPoint(-12, 12) : QPoint(12, k.cls == 60 ? 0 : -10);
            for (int i = 0; i < 4; ++i)
                MoveHeld(*diagram, p += step);
            QTest::mouseRelease(diagram, Qt::LeftButton, {}, p);
            if (k.curve == Curve::Band) {
                auto& b = static_cast<BandDiagram&>(*diagram);
                want = valueObj == band + 1 ? static_cast<int>(std::trunc(b.GetFreq(band)))
                                            : static_cast<int>(std::trunc(b.GetGain(band) * 10.0f));
            } else {
                want =
                    static_cast<int>(std::trunc(static_cast<LimExpAgcDiagram&>(*diagram).GetThreshold(band) * 10.0f));
            }
        }

        if (typeObj >= 0)
            EXPECT_TRUE(RunEventsUntil([&] { return Held(dev, k.cls, typeObj) == k.onType; }))
                << "the band's type at the device is " << Held(dev, k.cls, typeObj);
        EXPECT_TRUE(RunEventsUntil([&] { return Wrote(dev, mark, k.cls, valueObj, want); }))
            << "the device holds " << Held(dev, k.cls, valueObj) << ", not " << want;
        if (k.curve == Curve::Band) {
            EXPECT_TRUE(RunEventsUntil([&] { return Deepest(*diagram, band) > 1.0f; })) << "the curve stays flat";
        } else {
            const float threshold = static_cast<float>(want) / 10.0f;
            EXPECT_TRUE(RunEventsUntil([&] { return std::fabs(BendsAt(*diagram, band) - threshold) < 1.0f; }))
                << "the curve bends at " << BendsAt(*diagram, band) << " dB, the threshold is " << threshold
                << " dB (it bent at " << bentAt << " dB before)";
        }
        // The band's type list beside the fields shows what the band became.
        if (typeObj >= 0) {
            for (const auto& [key, o] : page->objects) {
                auto* list = qobject_cast<QComboBox*>(o->GetCtrl());
                if (!list || o->init.id != k.cls || o->init.sid != typeObj)
                    continue;
                EXPECT_TRUE(RunEventsUntil([&] { return list->currentData().toInt() == k.onType; }))
                    << o->init.name << " shows " << list->currentText().toStdString();
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(EachKind, UserFiltersTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace program
