// Beam steering as a user meets it on each line-array family of the sample
// installation: a tilt and a spread typed on the user page reach the
// elements' outputs as the delays and gains the array's geometry asks for;
// fewer elements silence the outputs that left the array and leave the other
// array alone; the beam view draws what the device was sent, says which
// outputs the steering sets, and shows its scales, the array and the level
// along a listening area, whole at its initial size.
#include "ScreenHelpers.h"

#include "foundation/ASPPacket.h"
#include "guiobjects/CBeamStearing2Obj.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace program {
namespace beamsteering {

constexpr const char* kNet = "127.0.79.";

// The speed of sound the system works the elements' delays out with, m/s.
constexpr double kSpeedOfSound = 333.0;
// The spread a user sets opens the arc the elements are delayed onto: the
// arc through the outermost elements spans the spread / 0.64.
constexpr double kArcPerSpread = 1.0 / 0.64;
// The gain of a silent output, tenths of a dB (the outputs' lowest).
constexpr int kSilent = -1000;

struct Family {
    int type;
    const char* name;
    int fewer;         // the element count the user goes down to
    bool columnShared; // the second array takes what the first leaves of the column
};
const Family kFamilies[] = {{99, "Drevo-8D", 6, false}, {106, "Drevo-4D", 4, false}, {125, "Trux8.0", 4, true}};

// What one array of the device holds, read from the device itself.
struct Geometry {
    int count = 0;
    double length = 0, tilt = 0, spread = 0; // metres, degrees
};

// The delay (seconds) of each element of an array, from where its elements
// sit: n elements over `length`, element i at i * length / n from the end the
// tilt delays. A plane wave leaving at the tilt reaches element i
// x_i * sin(tilt) / c later. The spread bends the array onto an arc through
// its outermost element centres; an element at distance x from the array's
// centre then lies the arc's sagitta R - sqrt(R^2 - x^2) behind the chord,
// and waits for the wave the elements nearest the middle send first.
std::vector<double> ElementDelays(const Geometry& g)
{
    const int n = g.count;
    const double pitch = g.length / n;
    const double rad = std::numbers::pi / 180.0;
    std::vector<double> t(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double lead = (g.tilt >= 0 ? i : n - 1 - i) * pitch;
        t[static_cast<std::size_t>(i)] = lead * std::sin(std::fabs(g.tilt) * rad) / kSpeedOfSound;
    }
    const double arc = g.spread * rad * kArcPerSpread;
    if (arc > 0) {
        const double chord = (n - 1) * pitch; // between the outermost centres
        const double radius = chord / (2 * std::sin(arc / 2));
        auto sagitta = [radius](double x) { return radius - std::sqrt(radius * radius - x * x); };
        // The elements nearest the middle play first.
        const double nearest = (n % 2 == 0 ? 0.5 : 0.0) * pitch;
        for (int i = 0; i < n; ++i)
            t[static_cast<std::size_t>(i)] +=
                (sagitta(std::fabs(i - (n - 1) / 2.0) * pitch) - sagitta(nearest)) / kSpeedOfSound;
    }
    return t;
}

class BeamSteeringTest : public ProgramTest {
protected:
    static int Int(dspemu::EmuDevice& d, int cls, int obj)
    {
        const auto v = d.Objects().GetInts(cls, obj);
        return v.empty() ? INT32_MIN : v.front();
    }
    static double Float(dspemu::EmuDevice& d, int cls, int obj)
    {
        const auto v = d.Objects().GetFloats(cls, obj);
        return v.empty() ? NAN : v.front();
    }
    static Geometry ArrayOf(dspemu::EmuDevice& d, int array)
    {
        const int b = 10 * array;
        return {Int(d, 14, 16 + b), Float(d, 14, 17 + b), Float(d, 14, 12 + b), Float(d, 14, 13 + b)};
    }
    // The delays (samples) and gains (tenths of a dB) the device holds on
    // the outputs of elements first .. first + n - 1.
    static std::pair<std::vector<int>, std::vector<int>> Outputs(dspemu::EmuDevice& d, int first, int n)
    {
        std::pair<std::vector<int>, std::vector<int>> o;
        for (int e = first; e < first + n; ++e) {
            o.first.push_back(Int(d, 24, 14 + e));
            o.second.push_back(Int(d, 26, 10 * (e + 1)));
        }
        return o;
    }
    static std::string List(const std::vector<int>& v)
    {
        std::ostringstream s;
        for (std::size_t i = 0; i < v.size(); ++i)
            s << (i ? " " : "") << v[i];
        return s.str();
    }
    // Which differences between what the device holds on an array's outputs
    // and the array's geometry exceed a sample; empty when none.
    static std::string DelaysOff(dspemu::EmuDevice& d, int first, const Geometry& g)
    {
        const int rate = Int(d, 10, 10);
        const std::vector<double> t = ElementDelays(g);
        const auto got = Outputs(d, first, g.count).first;
        std::vector<int> want;
        bool off = false;
        for (std::size_t i = 0; i < t.size(); ++i) {
            want.push_back(static_cast<int>(std::lround(t[i] * rate)));
            off = off || std::abs(got[i] - want.back()) > 1;
        }
        return off ? "delays " + List(got) + ", the geometry asks " + List(want) + " at " + std::to_string(rate) + " Hz"
                   : std::string();
    }
    // A spread array is shaded symmetrically about its middle: full level
    // there, less toward the ends, the outermost clearly attenuated.
    static std::string GainsNotShaded(const std::vector<int>& g)
    {
        const std::size_t n = g.size();
        bool ok = n >= 4 && g[n / 2] == 0 && g[(n - 1) / 2] == 0 && g.front() <= -30;
        for (std::size_t i = 0; ok && i < n / 2; ++i) {
            ok = std::abs(g[i] - g[n - 1 - i]) <= 1;
            if (i + 1 < n / 2)
                ok = ok && g[i] <= g[i + 1];
        }
        return ok ? std::string() : "gains " + List(g) + " are no shading about the middle";
    }

    CBeamStearing2Obj* BeamOf(Orvilla3& w, int id)
    {
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        return dynamic_cast<CBeamStearing2Obj*>(Control(PageScreen(w, id), "beam steering"));
    }

    // One device of each line-array family, in the table's order.
    bool StartLineArrays()
    {
        std::vector<EmuSpec> specs;
        for (const Family& f : kFamilies)
            specs.push_back({kNet + std::to_string(specs.size() + 2), f.type});
        return StartDevices(specs);
    }

    bool Connect(Orvilla3& w)
    {
        return ConnectDevices(w) && RunEventsUntil([&] { return PagesPopulated(w, addresses); });
    }
};

// A tilt, then a spread, typed into the first array's fields: the device's
// outputs get the delays the geometry asks for, within a sample, and the
// gains (a straight array plays every element at full level, a spread one is
// shaded). Then fewer elements: the array's length follows, its outputs get
// the shorter array's values, the outputs that left it are silenced, the
// other array is left as it was (on the column it takes the rest of the
// column), and the view draws the array the device was sent.
TEST_F(BeamSteeringTest, TheElementsGetTheArraysGeometryAndTheOnesThatLeftAreSilenced)
{
    ASSERT_TRUE(StartLineArrays());
    // The delays count samples at the device's rate, which one device runs
    // at half the usual.
    devices[1]->Objects().SetInts(10, 10, {48000});
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(Connect(w));
        for (std::size_t k = 0; k < devices.size(); ++k) {
            const Family& f = kFamilies[k];
            SCOPED_TRACE(f.name);
            dspemu::EmuDevice& d = *devices[k];
            const int id = DeviceIdAt(w, d.Address());
            CBeamStearing2Obj* view = BeamOf(w, id);
            ASSERT_NE(view, nullptr);
            CFactory* page = PageScreen(w, id);
            CBase* tilt = Control(page, "Array 1 tilt");
            CBase* spread = Control(page, "Array 1 spread");
            CBase* elements = Control(page, "Array 1 elements");
            ASSERT_TRUE(tilt && spread && elements);
            const Geometry start = ArrayOf(d, 0);
            ASSERT_GE(start.count, 4);
            ASSERT_GT(start.length, 0);
            const double pitch = start.length / start.count;

            // A tilt of a straight array: delays only, every element at full level.
            TypeInto(spread, "0");
            TypeInto(tilt, "12");
            EXPECT_TRUE(RunEventsUntil([&] {
                return std::fabs(ArrayOf(d, 0).tilt - 12) < 1e-4 && DelaysOff(d, 0, ArrayOf(d, 0)).empty();
            })) << DelaysOff(d, 0, ArrayOf(d, 0));
            EXPECT_EQ(Outputs(d, 0, start.count).second, std::vector<int>(static_cast<std::size_t>(start.count), 0));

            // A spread without tilt: the arc's delays and a shading.
            TypeInto(tilt, "0");
            TypeInto(spread, "20");
            EXPECT_TRUE(RunEventsUntil([&] {
                const Geometry g = ArrayOf(d, 0);
                return std::fabs(g.spread - 20) < 1e-4 && std::fabs(g.tilt) < 1e-4 && DelaysOff(d, 0, g).empty() &&
                       GainsNotShaded(Outputs(d, 0, g.count).second).empty();
            })) << DelaysOff(d, 0, ArrayOf(d, 0))
                << GainsNotShaded(Outputs(d, 0, start.count).second);

            // Both, then fewer elements.
            TypeInto(tilt, "-8");
            ASSERT_TRUE(RunEventsUntil([&] { return DelaysOff(d, 0, ArrayOf(d, 0)).empty(); }))
                << DelaysOff(d, 0, ArrayOf(d, 0));
            const Geometry second = ArrayOf(d, 1);
            const std::size_t mark = d.Record().Snapshot().size();
            TypeInto(elements, QString::number(f.fewer));
            const int rest = start.count - f.fewer;
            EXPECT_TRUE(RunEventsUntil([&] {
                const Geometry g = ArrayOf(d, 0);
                return g.count == f.fewer && std::fabs(g.length - f.fewer * pitch) < 1e-4 &&
                       DelaysOff(d, 0, g).empty() && GainsNotShaded(Outputs(d, 0, g.count).second).empty();
            })) << ArrayOf(d, 0).count
                << " elements over " << ArrayOf(d, 0).length << " m, " << DelaysOff(d, 0, ArrayOf(d, 0))
                << GainsNotShaded(Outputs(d, 0, f.fewer).second);
            if (f.columnShared) {
                // The rest of the column is the second array, steered as its own.
                EXPECT_TRUE(RunEventsUntil([&] {
                    const Geometry g = ArrayOf(d, 1);
                    return g.count == rest && std::fabs(g.length - rest * pitch) < 1e-4 &&
                           DelaysOff(d, f.fewer, g).empty();
                })) << ArrayOf(d, 1).count
                    << " elements in the second array, " << DelaysOff(d, f.fewer, ArrayOf(d, 1));
            } else {
                const auto silent = std::make_pair(std::vector<int>(static_cast<std::size_t>(rest), 0),
                                                   std::vector<int>(static_cast<std::size_t>(rest), kSilent));
                EXPECT_TRUE(RunEventsUntil([&] { return Outputs(d, f.fewer, rest) == silent; }))
                    << "the outputs that left the array hold delays " << List(Outputs(d, f.fewer, rest).first)
                    << " and gains " << List(Outputs(d, f.fewer, rest).second);
                // The second array and its elements' objects are left alone.
                const auto all = d.Record().Snapshot();
                for (std::size_t i = mark; i < all.size(); ++i) {
                    const auto& e = all[i];
                    const bool second2 = e.cls == 14 && e.obj >= 20 && e.obj <= 29;
                    const bool elements2 =
                        (e.cls == 26 && e.obj >= 90 && e.obj <= 160) || (e.cls == 24 && e.obj >= 22 && e.obj <= 29);
                    EXPECT_FALSE(e.Command() == ASP_CMD_WRITE && (second2 || elements2))
                        << "the second array's (" << e.cls << "," << e.obj << ") was written";
                }
                EXPECT_EQ(ArrayOf(d, 1).count, second.count);
            }

            // The view draws what the device was sent and names the outputs it sets.
            const int driven = f.columnShared ? start.count : f.fewer;
            EXPECT_TRUE(RunEventsUntil([&] {
                const BeamArray* a = view->GetArray(0);
                return a && a->elementCount == f.fewer && std::fabs(a->length - ArrayOf(d, 0).length) < 1e-4 &&
                       std::fabs(a->tilt + 8 * std::numbers::pi / 180) < 1e-4 &&
                       view->note.find("Out 1-" + std::to_string(driven)) != std::string::npos;
            })) << "the view draws "
                << (view->GetArray(0) ? view->GetArray(0)->elementCount : -1) << " elements, its note reads \""
                << view->note << "\"";
        }
    });
}

// The beam view of each line-array family as a user first sees it: whole
// inside its page at its initial size, a section with a distance scale along
// its bottom and a height scale along its left side, the array with its
// elements where it hangs, the level along the first listening area in the
// plot below, and the outputs the steering sets named.
TEST_F(BeamSteeringTest, TheViewShowsItsScalesTheArrayAndTheLevelAlongAListeningArea)
{
    ASSERT_TRUE(StartLineArrays());
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(Connect(w));
        for (std::size_t k = 0; k < devices.size(); ++k) {
            SCOPED_TRACE(kFamilies[k].name);
            const int id = DeviceIdAt(w, devices[k]->Address());
            CBeamStearing2Obj* view = BeamOf(w, id);
            ASSERT_NE(view, nullptr);
            CFactory* page = PageScreen(w, id);
            for (QWidget* c = view; c && c != page; c = c->parentWidget()) {
                ASSERT_NE(c->parentWidget(), nullptr);
                EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry()))
                    << c->objectName().toStdString() << " reaches out of its holder";
            }
            const int count = ArrayOf(*devices[k], 0).count;
            ASSERT_TRUE(RunEventsUntil([&] {
                const BeamArray* a = view->GetArray(0);
                return a && a->elementCount == count;
            }));
            EXPECT_NE(view->note.find("Out 1-" + std::to_string(count)), std::string::npos) << view->note;

            const QImage image = view->grab().toImage();
            const int mapH = image.height() - view->marginBottom;
            ASSERT_GT(mapH, 0);
            auto count_if = [&](QRect r, auto pred) {
                int n = 0;
                r = r.intersected(image.rect());
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        n += pred(QColor(image.pixel(x, y))) ? 1 : 0;
                return n;
            };
            auto is = [](QColor want) { return [want](QColor c) { return c == want; }; };
            // The scales' lines along the section's bottom and left side.
            EXPECT_GT(count_if(QRect(0, mapH - 1, image.width(), 1), is(Qt::white)), image.width() * 9 / 10);
            EXPECT_GT(count_if(QRect(0, 20, 1, mapH - 20), is(Qt::white)), (mapH - 20) * 9 / 10);
            // The array's elements, in their two shades, where the array hangs.
            const BeamArray* a = view->GetArray(0);
            const int x = static_cast<int>(a->posX / view->GetViewWidth() * image.width());
            const int y = mapH - static_cast<int>(a->posY / view->GetViewDepth() * mapH);
            const QRect around(x - 12, y - 3 * count - 40, 24, 3 * count + 44);
            EXPECT_GE(count_if(around, is(QColor(245, 245, 245))), count) << "no elements drawn near " << x << "," << y;
            EXPECT_GE(count_if(around, is(QColor(150, 150, 150))), count / 2);
            // The level along the listening area, in the plot below.
            EXPECT_GT(count_if(QRect(0, mapH, image.width(), view->marginBottom), is(QColor(0, 128, 0))), 100)
                << "the plot below the section is empty";
        }
    });
}

// Pictures of the beam view of each line-array family at its initial size,
// taken when VELTANO_SHOT names a PNG file: the view alone as
// <name>-<model>.png and the screen with the view scrolled into sight as
// <name>-screen-<model>.png (best under a window manager on an X display).
TEST_F(BeamSteeringTest, ShotOfTheBeamViewWhenAsked)
{
    const char* shot = std::getenv("VELTANO_SHOT");
    if (!shot || !*shot)
        GTEST_SKIP() << "VELTANO_SHOT names no file";
    ASSERT_TRUE(StartLineArrays());
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(Connect(w));
        w.showMaximized();
        for (std::size_t k = 0; k < devices.size(); ++k) {
            CBeamStearing2Obj* view = BeamOf(w, DeviceIdAt(w, devices[k]->Address()));
            ASSERT_NE(view, nullptr);
            for (QWidget* p = view->parentWidget(); p; p = p->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(p)) {
                    area->ensureWidgetVisible(view, 0, 0);
                    break;
                }
            RunEventsUntil([] { return false; }, 1500); // the map is drawn
            auto named = [&](const QString& part) {
                QString file = QString::fromLocal8Bit(shot);
                file.insert(file.lastIndexOf('.'), part + "-" + QString::fromLatin1(kFamilies[k].name));
                return file;
            };
            EXPECT_TRUE(view->grab().save(named(""), "PNG"));
            if (QScreen* screen = QGuiApplication::primaryScreen())
                EXPECT_TRUE(screen->grabWindow(0).save(named("-screen"), "PNG"));
        }
    });
}

} // namespace beamsteering
} // namespace program
