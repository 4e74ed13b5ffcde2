// The controls of the sample installation's device screens that a user meets
// at the level of the family's screen, driven against emulated devices: what
// the user types, drags or clicks reaches the device, and what the device
// reports shows in the control.
#include "ScreenHelpers.h"

#include "guiobjects/CBeamStearing2Obj.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace program {
namespace screencontrols {

constexpr const char* kNet = "127.0.76.";

class ScreenControlsTest : public ProgramTest {
protected:
    static int IdAt(Orvilla3& w, const std::string& address)
    {
        const CDeviceHandler* h = DeviceAt(w, address);
        return h ? h->GetDevId() : -1;
    }

    // Connects the started devices and waits until each has its page.
    bool ConnectWithPages(Orvilla3& w)
    {
        if (!ConnectDevices(w))
            return false;
        return RunEventsUntil([&] {
            for (const std::string& a : addresses) {
                const int id = IdAt(w, a);
                if (id <= 0 || BindingsOf(PageScreen(w, id), id).bound == 0)
                    return false;
            }
            return true;
        });
    }

    static std::vector<float> Floats(dspemu::EmuDevice& d, int cls, int obj)
    {
        return d.Objects().GetFloats(cls, obj);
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

    static QString FieldText(CBase* c)
    {
        QWidget* w = c ? c->GetCtrl() : nullptr;
        auto* e = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w) : w ? w->findChild<QLineEdit*>() : nullptr;
        return e ? e->text() : QString();
    }
};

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
            EXPECT_TRUE(RunEventsUntil([&] {
                const BeamArray* a = view.GetArray(0);
                return a && std::fabs(a->tilt - 12.5f * kRadian) < 1e-4f;
            }, 10000)) << "the view's tilt stays " << (view.GetArray(0) ? view.GetArray(0)->tilt / kRadian : NAN);
            CBase* tilt = Control(page, "Array 1 tilt");
            ASSERT_NE(tilt, nullptr);
            EXPECT_TRUE(RunEventsUntil([&] { return FieldText(tilt).startsWith("12.5"); }, 10000))
                << FieldText(tilt).toStdString();

            // A spread typed in its field reaches the device and the view.
            CBase* spread = Control(page, "Array 1 spread");
            ASSERT_NE(spread, nullptr);
            TypeInto(spread, "20");
            EXPECT_TRUE(RunEventsUntil([&] { return Near(Floats(dev, 14, 13), {20.0f}); }, 10000))
                << "the device holds " << (Floats(dev, 14, 13).empty() ? NAN : Floats(dev, 14, 13)[0]);
            EXPECT_TRUE(RunEventsUntil([&] {
                const BeamArray* a = view.GetArray(0);
                return a && std::fabs(a->spread - 20.0f * kRadian) < 1e-4f;
            }, 10000));

            // The cursors, a left and a right click on the level map, make the
            // listening area each button stores.
            QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(60, 40));
            QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(300, 120));
            ASSERT_TRUE(view.IsCursorSet(0) && view.IsCursorSet(1)) << "the clicks placed no cursors";
            const std::vector<float> marked = {view.cursor1PosX, view.cursor1PosY, view.cursor2PosX,
                                               view.cursor2PosY};
            struct Area {
                const char* button;
                int sid;
            };
            for (const Area& a : {Area{"Area 1 from cursors", 30}, Area{"Area 2 from cursors", 35}}) {
                SCOPED_TRACE(a.button);
                QAbstractButton* store = ButtonOf(page, a.button);
                ASSERT_NE(store, nullptr);
                store->click();
                EXPECT_TRUE(RunEventsUntil([&] { return Near(Floats(dev, 15, a.sid), marked); }, 10000))
                    << "the device's area is not the cursors'";
            }
        }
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
            RunEventsUntil([] { return false; }, 800); // values and meters settle
            QString file = QString::fromLocal8Bit(shot);
            file.insert(file.lastIndexOf('.'), "-" + QString::fromStdString(d->Address()));
            EXPECT_TRUE(page->grab().save(file, "PNG")) << file.toStdString();
        }
    });
}

} // namespace screencontrols
} // namespace program
