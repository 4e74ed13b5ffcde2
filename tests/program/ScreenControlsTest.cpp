// The controls of the sample installation's device screens that a user meets
// at the level of the family's screen, driven against emulated devices: what
// the user types, drags or clicks reaches the device, and what the device
// reports shows in the control.
#include "ScreenHelpers.h"

#include "controls/LimExpAgcDiagram.h"
#include "controls/NStateButton.h"
#include "controls/XOverDiagram.h"
#include "controls/engine/BandMagnitude.h"
#include "controls/engine/SlopeMagnitude.h"
#include "guiobjects/CBeamStearing2Obj.h"
#include "guiobjects/CEditHexObj.h"
#include "guiobjects/CFIRDiagramObj.h"
#include "guiobjects/CFirViewerObj.h"
#include "guiobjects/CLimExpDiagramObj.h"
#include "guiobjects/CMeterBridgeObj.h"
#include "guiobjects/CNStateButtonObj.h"
#include "guiobjects/CTimeDiagramObj.h"
#include "guiobjects/CValueTableCtrlOb.h"
#include "guiobjects/CXOVDiagramObj.h"
#include "model/ObjectKey.h"
#include "system/DeviceSystem.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

namespace program {
namespace screencontrols {

constexpr const char* kNet = "127.0.76.";

class ScreenControlsTest : public ProgramTest {
protected:
    static int IdAt(Orvilla3& w, const std::string& address) { return DeviceIdAt(w, address); }

    // Connects the started devices and waits until each has its page.
    bool ConnectWithPages(Orvilla3& w)
    {
        return ConnectDevices(w) && WaitUntil([&] { return PagesPopulated(w, addresses); });
    }

    static std::vector<float> Floats(dspemu::EmuDevice& d, int cls, int obj) { return d.Objects().GetFloats(cls, obj); }

    static int First(dspemu::EmuDevice& d, int cls, int obj)
    {
        const std::vector<std::int32_t> v = d.Objects().GetInts(cls, obj);
        return v.empty() ? INT32_MIN : v.front();
    }

    static bool Near(const std::vector<float>& got, const std::vector<float>& want)
    {
        if (got.size() < want.size())
            return false;
        for (size_t i = 0; i < want.size(); ++i)
            if (std::fabs(got[i] - want[i]) > 1e-3f * std::max(1.0f, std::fabs(want[i])))
                return false;
        return true;
    }

    static QAbstractButton* ButtonOf(CFactory* page, const std::string& name)
    {
        CBase* c = Control(page, name);
        return c ? qobject_cast<QAbstractButton*>(c->GetCtrl()) : nullptr;
    }

    // The button of the screen bound to (id, sid); null when none.
    static QAbstractButton* ButtonAt(CFactory* page, int id, int sid)
    {
        if (!page)
            return nullptr;
        for (const auto& [key, o] : page->objects)
            if (o->init.id == id && o->init.sid == sid)
                if (auto* b = qobject_cast<QAbstractButton*>(o->GetCtrl()))
                    return b;
        return nullptr;
    }

    // The value of the device's object as the program holds it.
    static int Held(Orvilla3& w, int devId, int cls, int obj)
    {
        std::vector<int> v;
        w.System().GetDispatcher().GetValues<int>(
            static_cast<std::uint32_t>(devId),
            ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj)), v);
        return v.empty() ? INT32_MIN : v.front();
    }

    static QString FieldText(CBase* c)
    {
        QWidget* w = c ? c->GetCtrl() : nullptr;
        auto* e = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w) : w ? w->findChild<QLineEdit*>() : nullptr;
        return e ? e->text() : QString();
    }
};

// A move with the left button held, as a hand drags.
void MoveHeld(QWidget& c, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(c.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&c, &e);
}

// Presses at `at`, moves four steps of `step` and lets go.
void Drag(QWidget& c, QPoint at, QPoint step)
{
    QTest::mousePress(&c, Qt::LeftButton, {}, at);
    for (int k = 0; k < 4; ++k)
        MoveHeld(c, at += step);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, at);
}

constexpr float kRadian = std::numbers::pi_v<float> / 180.0f;

// The line arrays and the column array show beam steering on the user's
// screen: a tilt the device reports turns the view's array, a spread typed in
// its field reaches the device and the view, and the two cursors a user puts
// on the view become the listening area the area's button stores.
TEST_F(ScreenControlsTest, BeamSteeringOnTheArraysUserScreenShowsTheDeviceAndWritesTypedValuesAndCursorAreas)
{
    ASSERT_TRUE(StartDevices({{std::string(kNet) + "2", 99}, {std::string(kNet) + "5", 125}}));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectWithPages(w));
        for (dspemu::EmuDevice* d : devices) {
            SCOPED_TRACE(d->Address());
            dspemu::EmuDevice& dev = *d;
            const int id = IdAt(w, dev.Address());
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            CFactory* page = PageScreen(w, id);
            auto* beam = dynamic_cast<CBeamStearing2Obj*>(Control(page, "beam steering"));
            ASSERT_NE(beam, nullptr) << "the user's screen shows no beam steering";
            CBeamCtrl2View& view = *beam;

            // The device reports a tilt: the view's first array and its field show it.
            dev.Objects().SetFloats(14, 12, {12.5f});
            dev.Push(14, 12);
            EXPECT_TRUE(WaitUntil([&] {
                const BeamArray* a = view.GetArray(0);
                return a && std::fabs(a->tilt - 12.5f * kRadian) < 1e-4f;
            })) << "the view's tilt stays "
                << (view.GetArray(0) ? view.GetArray(0)->tilt / kRadian : NAN);
            CBase* tilt = Control(page, "Array 1 tilt");
            ASSERT_NE(tilt, nullptr);
            EXPECT_TRUE(WaitUntil([&] { return FieldText(tilt).startsWith("12.5"); })) << FieldText(tilt).toStdString();

            // A spread typed in its field reaches the device and the view.
            CBase* spread = Control(page, "Array 1 spread");
            ASSERT_NE(spread, nullptr);
            TypeInto(spread, "20");
            EXPECT_TRUE(WaitUntil([&] { return Near(Floats(dev, 14, 13), {20.0f}); }))
                << "the device holds " << (Floats(dev, 14, 13).empty() ? NAN : Floats(dev, 14, 13)[0]);
            EXPECT_TRUE(WaitUntil([&] {
                const BeamArray* a = view.GetArray(0);
                return a && std::fabs(a->spread - 20.0f * kRadian) < 1e-4f;
            }));

            // The cursors, a left and a right click on the level map, make the
            // listening area each button stores.
            QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(60, 40));
            QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(300, 120));
            ASSERT_TRUE(view.IsCursorSet(0) && view.IsCursorSet(1)) << "the clicks placed no cursors";
            const std::vector<float> marked = {view.cursor1PosX, view.cursor1PosY, view.cursor2PosX, view.cursor2PosY};
            struct Area {
                const char* button;
                int sid;
            };
            for (const Area& a : {Area{"Area 1 from cursors", 30}, Area{"Area 2 from cursors", 35}}) {
                SCOPED_TRACE(a.button);
                QAbstractButton* store = ButtonOf(page, a.button);
                ASSERT_NE(store, nullptr);
                store->click();
                EXPECT_TRUE(WaitUntil([&] { return Near(Floats(dev, 15, a.sid), marked); }))
                    << "the device's area is not the cursors'";
            }
        }
    });
}

// The modules show their output's FIR block on the user's screen: the rate
// and the magnitude response the device reports show in the response
// diagram, a band dragged there reaches the device, and the coefficients the
// device runs show as their response in the viewer.
TEST_F(ScreenControlsTest, TheModulesFirDiagramAndViewerShowTheDeviceAndADraggedBandReachesIt)
{
    ASSERT_TRUE(StartDevices({{std::string(kNet) + "3", 112}, {std::string(kNet) + "4", 120}}));
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        closer.Start();
        ASSERT_TRUE(ConnectWithPages(w));
        for (dspemu::EmuDevice* d : devices) {
            SCOPED_TRACE(d->Address());
            dspemu::EmuDevice& dev = *d;
            const int id = IdAt(w, dev.Address());
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            CFactory* page = PageScreen(w, id);
            auto* fir = dynamic_cast<CFIRDiagramObj*>(Control(page, "Out 1 FIR diagram"));
            auto* viewer = dynamic_cast<CFirViewerObj*>(Control(page, "Out 1 FIR viewer"));
            ASSERT_TRUE(fir && viewer) << "the user's screen shows no FIR diagram or viewer";

            // The device's rate and response show.
            dev.Objects().SetInts(40, 1, {48000});
            dev.Push(40, 1);
            const std::vector<float> response = {1.0f, 0.5f, 0.25f, 0.125f};
            dev.Objects().SetFloats(40, 101, response);
            dev.Push(40, 101);
            auto leading = [&] {
                std::vector<float> m = fir->Magnitudes();
                m.resize(std::min(m.size(), response.size()));
                return m;
            };
            EXPECT_TRUE(WaitUntil([&] { return fir->SampleRate() == 48000 && leading() == response; }))
                << "rate " << fir->SampleRate() << ", " << fir->Magnitudes().size() << " magnitudes";

            // Band 1, switched on by the device, dragged up and to the right;
            // band 2 lies elsewhere, so the press takes band 1.
            dev.Objects().SetInts(40, 15, {5000});
            dev.Push(40, 15);
            dev.Objects().SetInts(40, 10, {bandmag::IIR_PEAKEQ});
            dev.Push(40, 10);
            IIRDiagram& c = *fir->Control();
            ASSERT_TRUE(WaitUntil([&] { return c.isVisible() && c.GetType(10) == bandmag::IIR_PEAKEQ; }))
                << "band 1's type " << c.GetType(10);
            PixelPoint h;
            c.ToPixel(DiagramPoint(c.GetFreq(10), c.GetGain(10)), h, false);
            Drag(c, QPoint(h.x, h.y), QPoint(8, -6));
            const int freq = static_cast<int>(std::trunc(c.GetFreq(10)));
            EXPECT_GT(c.GetGain(10), 0.0f) << "the drag did not move the handle";
            EXPECT_TRUE(WaitUntil([&] { return First(dev, 40, 11) == freq && First(dev, 40, 12) > 0; }))
                << "the page shows " << freq << " Hz, the device holds " << First(dev, 40, 11) << " Hz, gain "
                << First(dev, 40, 12);

            // An impulse as the whole coefficient block: its response is
            // flat at 0 dB over half as many bins.
            std::vector<float> taps(1024, 0.0f);
            taps[0] = 1.0f;
            dev.Objects().SetFloats(40, 100, taps);
            dev.Push(40, 100);
            auto fft = [&]() -> const DiagramGraph* {
                for (const auto& [gid, g] : viewer->Control()->graphs)
                    if (g.name == "FFT")
                        return &g;
                return nullptr;
            };
            EXPECT_TRUE(WaitUntil([&] { return fft() && fft()->points.size() == 512; }))
                << (fft() ? fft()->points.size() : 0) << " points";
            if (const DiagramGraph* g = fft())
                EXPECT_TRUE(std::all_of(g->points.begin(), g->points.end(), [](const DiagramPoint& p) {
                    return std::fabs(p.y) < 1e-3f;
                })) << "an impulse's response is not flat";
        }
    });
}

// Every family's user screen copies a DSP block of one output and pastes it
// into another: the whole channel, the equaliser, the crossover and the
// limiter. A value of output 1's block on the device reaches output 2's.
TEST_F(ScreenControlsTest, EveryFamilysUserScreenCopiesAnOutputsBlockAndPastesItIntoAnother)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kNet)));
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        closer.Start();
        ASSERT_TRUE(ConnectWithPages(w));
        for (dspemu::EmuDevice* d : devices) {
            SCOPED_TRACE(d->Address());
            dspemu::EmuDevice& dev = *d;
            const int id = IdAt(w, dev.Address());
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            CFactory* page = PageScreen(w, id);
            // The RMS limiter's class: the modules' 28, the arrays' 29.
            const int limiter = dev.Objects().GetInts(28, 12).empty() ? 29 : 28;
            struct Case {
                const char* block;
                int command;         // the block's command class
                int cls, out1, out2; // a value of the block: output 1's and output 2's object
                int value;
            };
            const Case cases[] = {
                // (The arrays' handlers steer their outputs' delays and gains
                // with the beam, so the channel is shown by its polarity.)
                {"channel (its polarity)", 61002, 26, 11, 21, 1},
                {"equaliser (band 1 Hz)", 61010, 80, 11, 11, 2500},
                {"crossover (high pass Hz)", 61011, 60, 11, 11, 180},
                {"limiter (attack)", 61012, limiter, 12, 22, 77},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.block);
                // The equaliser and crossover keep each output in a class of its own.
                const int cls2 = c.command == 61010 || c.command == 61011 ? c.cls + 1 : c.cls;
                QAbstractButton* copy = ButtonAt(page, c.command, 10);
                QAbstractButton* paste = ButtonAt(page, c.command, 21);
                ASSERT_TRUE(copy && paste) << "the user's screen has no Copy or Paste of the block";
                EXPECT_EQ(copy->text(), "Copy");
                EXPECT_EQ(paste->text(), "Paste");
                ASSERT_NE(First(dev, cls2, c.out2), c.value);
                dev.Objects().SetInts(c.cls, c.out1, {c.value});
                dev.Push(c.cls, c.out1);
                ASSERT_TRUE(WaitUntil([&] { return Held(w, id, c.cls, c.out1) == c.value; }))
                    << "the program holds " << Held(w, id, c.cls, c.out1);
                copy->click();
                paste->click();
                EXPECT_TRUE(WaitUntil([&] { return First(dev, cls2, c.out2) == c.value; }))
                    << "output 2 holds " << First(dev, cls2, c.out2);
                EXPECT_EQ(Held(w, id, cls2, c.out2), c.value) << "the program shows another value";
            }
        }
    });
}

// The module's user screen carries the controls a user works and watches
// every day: the crossover and limiter diagrams, the outputs' on/off buttons,
// the input peak over time and the dynamic equaliser's meters. Each shows what the device reports; what a user drags
// or clicks reaches the device.
TEST_F(ScreenControlsTest, TheModulesUserScreenShowsTheDevicesValuesInEachEverydayControlAndSendsWhatTheUserChanges)
{
    // The emulator's meters stand still, so a pushed level stays what it is.
    ASSERT_TRUE(StartDevices({{std::string(kNet) + "3", 112}}, 0));
    dspemu::EmuDevice& dev = *devices.front();
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        closer.Start();
        ASSERT_TRUE(ConnectWithPages(w));
        const int id = IdAt(w, dev.Address());
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        CFactory* page = PageScreen(w, id);
        auto push = [&](int cls, int obj, const std::vector<int>& v) {
            dev.Objects().SetInts(cls, obj, v);
            dev.Push(cls, obj);
        };

        struct Case {
            const char* control;
            // The device reports a value; true once the control shows it.
            std::function<bool(CBase*)> shows;
            // The user changes the control; true once the device holds it. Null
            // for a control that only shows.
            std::function<bool(CBase*)> sends;
        };
        const Case cases[] = {
            {"crossover",
             [&](CBase* o) {
                 XOverDiagram& c = *dynamic_cast<CXOVDiagramObj&>(*o).Control();
                 push(60, 10, {slopemag::BWHP24});
                 push(60, 11, {300});
                 return WaitUntil([&] { return c.GetType(10) == slopemag::BWHP24 && c.GetFreq(10) == 300.0f; });
             },
             [&](CBase* o) {
                 XOverDiagram& c = *dynamic_cast<CXOVDiagramObj&>(*o).Control();
                 PixelPoint h;
                 c.ToPixel(DiagramPoint(c.GetFreq(10), c.GetGain(10)), h, false);
                 Drag(c, QPoint(h.x + 3, h.y), QPoint(10, 0));
                 const int shown = static_cast<int>(std::trunc(c.GetFreq(10)));
                 return shown != 300 && WaitUntil([&] { return First(dev, 60, 11) == shown; });
             }},
            {"dynamics",
             [&](CBase* o) {
                 LimExpAgcDiagram& c = *dynamic_cast<CLimExpDiagramObj&>(*o).Control();
                 push(28, 10, {-125});
                 return WaitUntil([&] { return c.GetThreshold(10) == -12.5f; });
             },
             [&](CBase* o) {
                 LimExpAgcDiagram& c = *dynamic_cast<CLimExpDiagramObj&>(*o).Control();
                 PixelPoint h;
                 c.ToPixel(DiagramPoint(c.GetThreshold(10), c.GetThreshold(10)), h, false);
                 Drag(c, QPoint(h.x, h.y), QPoint(-6, 6));
                 const float shown = c.GetThreshold(10) * 10.0f;
                 return shown < -126.0f && WaitUntil([&] { return std::fabs(First(dev, 28, 10) - shown) <= 1.0f; });
             }},
            {"Out 1 enable",
             [&](CBase* o) {
                 NStateButton& b = dynamic_cast<CNStateButtonObj<int>&>(*o);
                 push(6, 10, {0});
                 return WaitUntil([&] { return b.GetText() == "Off"; });
             },
             [&](CBase* o) {
                 NStateButton& b = dynamic_cast<CNStateButtonObj<int>&>(*o);
                 QTest::mouseClick(&b, Qt::LeftButton);
                 return b.GetText() == "On" && WaitUntil([&] { return First(dev, 6, 10) == 1; });
             }},
            {"input peak history",
             [&](CBase* o) {
                 auto& chart = dynamic_cast<CTimeDiagramObj<int>&>(*o);
                 push(8, 10, {-250});
                 return WaitUntil([&] {
                     const TimeChannel* ch = chart.GetChannel(0);
                     return chart.GetValue() == -250 && ch && !ch->points.empty() && ch->points.front().value == -250;
                 });
             },
             nullptr},
            {"dynamic EQ",
             [&](CBase* o) {
                 auto& meters = dynamic_cast<CMeterBridgeObj<float>&>(*o);
                 std::vector<float> gains(dev.Objects().GetFloats(48, 104).size(), 0.0f);
                 for (size_t i = 0; i < gains.size(); ++i)
                     gains[i] = -1.5f * static_cast<float>(i + 1);
                 dev.Objects().SetFloats(48, 104, gains);
                 dev.Push(48, 104);
                 return meters.GetLevelCount() > 0 && WaitUntil([&] {
                            for (int i = 0; i < meters.GetLevelCount() && i < static_cast<int>(gains.size()); ++i)
                                if (std::fabs(meters.Level(i).GetData() - gains[static_cast<size_t>(i)]) > 1e-4)
                                    return false;
                            return true;
                        });
             },
             nullptr},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.control);
            CBase* o = Control(page, c.control);
            ASSERT_NE(o, nullptr) << "the user's screen lacks the control";
            ASSERT_TRUE(WaitUntil([&] { return o->GetCtrl()->isVisible(); }));
            EXPECT_TRUE(c.shows(o)) << "the device's value does not show";
            if (c.sends)
                EXPECT_TRUE(c.sends(o)) << "the user's change does not reach the device";
        }
    });
}

// The hex field and the value tables stay on the debug screen: the module's
// mode word is typed in hexadecimal and the device's word shows the same way,
// and a record the device reports shows element by element.
TEST_F(ScreenControlsTest, TheDebugScreensHexFieldWritesTheTypedModeWordAndItsTablesShowTheDevicesRecords)
{
    LogInAsDebugManufacturer(home, *login);
    ASSERT_TRUE(StartDevices({{std::string(kNet) + "3", 112}}));
    dspemu::EmuDevice& dev = *devices.front();
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectWithPages(w));
        CFactory* page = PageScreen(w, IdAt(w, dev.Address()));
        auto* hex = dynamic_cast<CEditHexObj*>(Control(page, "mode word"));
        ASSERT_NE(hex, nullptr) << "the debug screen has no hex field";
        TypeInto(hex, "1A2B");
        EXPECT_TRUE(WaitUntil([&] { return First(dev, 1, 6) == 0x1A2B; })) << "the device holds " << First(dev, 1, 6);
        dev.Objects().SetInts(1, 6, {0xBEEF});
        dev.Push(1, 6);
        EXPECT_TRUE(WaitUntil([&] { return FieldText(hex).compare("BEEF", Qt::CaseInsensitive) == 0; }))
            << FieldText(hex).toStdString();

        auto* view = dynamic_cast<CValueTableCtrlOb<int>*>(Control(page, "view params"));
        ASSERT_NE(view, nullptr) << "the debug screen has no table of the view parameters";
        const std::vector<int> params = {40, 30, 20, 10};
        dev.Objects().SetInts(16, 1, params);
        dev.Push(16, 1);
        EXPECT_TRUE(WaitUntil([&] {
            for (int r = 0; r < 4; ++r)
                if (view->CellText(r, 1) != QString::number(params[static_cast<size_t>(r)]))
                    return false;
            return true;
        })) << "the first row shows "
            << view->CellText(0, 1).toStdString();
    });
}

// Pictures of each family's whole user screen, taken when VELTANO_SHOT names
// a PNG file: one file per family, the device type's name before ".png".
TEST_F(ScreenControlsTest, ShotOfEachFamilysUserScreenWhenAsked)
{
    const char* shot = std::getenv("VELTANO_SHOT");
    if (!shot || !*shot)
        GTEST_SKIP() << "VELTANO_SHOT names no file";
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kNet)));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectWithPages(w));
        for (dspemu::EmuDevice* d : devices) {
            const int id = IdAt(w, d->Address());
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            CFactory* page = PageScreen(w, id);
            ASSERT_NE(page, nullptr);
            ReadyForShot(page);
            QString file = QString::fromLocal8Bit(shot);
            file.insert(file.lastIndexOf('.'), "-" + QString::fromStdString(d->Address()));
            EXPECT_TRUE(page->grab().save(file, "PNG")) << file.toStdString();
        }
    });
}

} // namespace screencontrols
} // namespace program
