// The device pages of connected devices, one of each family, driven as a user
// drives them: values set through a page's controls reach the device, values
// the device changes show in the controls, and meters move on the pages and
// in the meter bridge.
#include "CommaLocale.h"
#include "ScreenHelpers.h"

#include "app/MainSettingsWindows.h"
#include "app/MeterBridge.h"
#include "controls/CBar.h"
#include "controls/CMeter.h"
#include "controls/CSlider.h"
#include "controls/engine/SlopeMagnitude.h"
#include "devices/CDeviceHandler.h"
#include "devices/ui/DeviceCtrl.h"
#include "guiobjects/CLabelObj.h"
#include "guiobjects/CTabControlObj.h"
#include "guiobjects/CTextObjs.h"
#include "guiobjects/LogPos.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace program {
namespace devicepages {

// The loopback network of these tests' devices.
constexpr const char* kNet = "127.0.74.";

class DevicePagesTest : public ProgramTest {
protected:
    // The program's device id of an emulated device, -1 when none.
    static int IdAt(Orvilla3& w, const std::string& address) { return DeviceIdAt(w, address); }

    // Connects the four devices ("Scan Network", "Add All") and waits until
    // each has its populated page.
    bool ConnectAll(Orvilla3& w)
    {
        return ConnectDevices(w) && WaitUntil([&] { return PagesPopulated(w, addresses); });
    }

    static int First(dspemu::EmuDevice& d, int cls, int obj)
    {
        const std::vector<std::int32_t> v = d.Objects().GetInts(cls, obj);
        return v.empty() ? INT32_MIN : v.front();
    }

    // Waits until the device holds a value of the object other than `before`.
    static bool Changes(dspemu::EmuDevice& d, int cls, int obj, int before)
    {
        return WaitUntil([&] { return First(d, cls, obj) != before; });
    }

    // A meter's shown value: bars and needle meters alike; NaN for neither.
    static double Shown(CBase* meter)
    {
        QWidget* c = meter ? meter->GetCtrl() : nullptr;
        if (auto* bar = dynamic_cast<CBar*>(c))
            return bar->GetData();
        if (auto* m = dynamic_cast<CMeter*>(c))
            return m->GetData();
        return std::nan("");
    }

    // Waits until the meter has shown two different values. The line-array
    // families read their meters every ten seconds.
    static bool Moves(CBase* meter)
    {
        const double first = Shown(meter);
        return !std::isnan(first) && WaitUntil([&] { return Shown(meter) != first; });
    }
};

TEST_F(DevicePagesTest, EveryDevicePageHoldsItsTypesControlsBoundToItAndWhatTheyChangeReachesTheDevice)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kNet)));
    // The changed loudspeaker processing is listed when the program ends.
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAll(w)) << "not every device was connected with its page";
        for (dspemu::EmuDevice* d : devices) {
            SCOPED_TRACE(d->Address());
            dspemu::EmuDevice& dev = *d;
            const int id = IdAt(w, dev.Address());
            CFactory* page = PageScreen(w, id);
            const Bindings b = BindingsOf(page, id);
            EXPECT_GT(b.bound, 20);
            EXPECT_EQ(b.toDevice, b.bound) << "a control of the page is bound to another device";

            // The user brings the page forward by its tab.
            QTabWidget* tabs = w.GetDevicePanes()->DeviceTabs();
            tabs->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            EXPECT_TRUE(w.System().GetSelectedDevice() == id);

            // Fader: three steps up.
            CBase* fader = Control(page, "Out 1 gain");
            ASSERT_NE(fader, nullptr);
            const int gain = First(dev, 26, 10);
            fader->GetCtrl()->setFocus();
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(fader->GetCtrl(), Qt::Key_Up);
            EXPECT_TRUE(Changes(dev, 26, 10, gain));
            EXPECT_GT(First(dev, 26, 10), gain);

            // Mute: a click switches it.
            CBase* mute = Control(page, "Out 1 mute");
            ASSERT_NE(mute, nullptr);
            const int muted = First(dev, 22, 14);
            auto* button = qobject_cast<QAbstractButton*>(mute->GetCtrl());
            ASSERT_NE(button, nullptr);
            button->click();
            EXPECT_TRUE(Changes(dev, 22, 14, muted));
            EXPECT_EQ(First(dev, 22, 14), muted == 0 ? 1 : 0);

            // EQ band 1 gain, in dB: the device holds tenths.
            CBase* eq = Control(page, "Out 1 EQ 1 gain");
            ASSERT_NE(eq, nullptr);
            TypeInto(eq, "-4.5");
            EXPECT_TRUE(WaitUntil([&] { return First(dev, 80, 12) == -45; }))
                << "the device holds " << First(dev, 80, 12);
            // ... and shows it with its unit, not a format pattern.
            QLineEdit* eqField = qobject_cast<QLineEdit*>(eq->GetCtrl()) ? qobject_cast<QLineEdit*>(eq->GetCtrl())
                                                                         : eq->GetCtrl()->findChild<QLineEdit*>();
            ASSERT_NE(eqField, nullptr);
            EXPECT_TRUE(WaitUntil([&] {
                const QString t = eqField->text();
                return t.contains("-4.5") && t.endsWith("dB") && !t.contains('%');
            })) << eqField->text().toStdString();

            // Delay: any new number reaches the device as samples.
            CBase* delay = Control(page, "Out 1 delay");
            ASSERT_NE(delay, nullptr);
            const int samples = First(dev, 24, 14);
            TypeInto(delay, "2");
            EXPECT_TRUE(Changes(dev, 24, 14, samples));
            EXPECT_GT(First(dev, 24, 14), 0);

            // The device changes a value: its control shows it.
            auto* dB = dynamic_cast<CLabelObj<spec_dataobj::gain>*>(Control(page, "Out 2 gain dB"));
            ASSERT_NE(dB, nullptr);
            dev.Objects().SetInts(26, 20, {-123});
            dev.Push(26, 20);
            EXPECT_TRUE(WaitUntil([&] { return dB->text().contains("-12.3"); })) << dB->text().toStdString();

            // A level meter of the page moves with the device's levels: the
            // column array meters its input, the others their outputs.
            const char* level = dev.Objects().GetInts(8, 12).empty() ? "In 1 level" : "Out 1 level";
            EXPECT_TRUE(Moves(Control(page, level))) << level << " stands still";
        }
        closer.Start();
    });
    EXPECT_EQ(closer.closed, 1) << "the changed loudspeaker processing is listed at the end";
}

TEST_F(DevicePagesTest, TheMeterBridgeShowsEveryDevicesMetersMovingAndAClickOnANameSelectsItsDevice)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kNet)));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAll(w));
        // Drevo-8D, Vorn24 and Vorn44-SP meter their outputs in the bridge.
        std::vector<int> metered;
        for (int k = 0; k < 3; ++k)
            metered.push_back(IdAt(w, devices[static_cast<size_t>(k)]->Address()));
        const int last = IdAt(w, devices[3]->Address());
        w.System().GUI_SelectDevice(metered.front(), false);

        bool ran = false;
        QTimer::singleShot(0, [&] {
            MeterBridgeWindow* bridge = w.GetMeterBridgeWindow();
            ASSERT_TRUE(bridge && bridge->IsRunning());
            ran = true;
            // The bridge builds the cells it shows once its showing is over.
            EXPECT_TRUE(WaitUntil([&] {
                for (int id : metered)
                    if (w.GetScreenMap()->IsPending(id, 1))
                        return false;
                return true;
            })) << "the bridge's cells were not built when it showed them";
            for (int id : metered) {
                CFactory* cell = CellScreen(w, id);
                ASSERT_NE(cell, nullptr);
                EXPECT_TRUE(cell->isVisible()) << "the cell is not shown in the bridge";
                EXPECT_TRUE(Moves(Control(cell, "Out 1"))) << "a meter of the bridge stands still";
            }
            // A click on the last device's name selects it and ends the bridge.
            CBase* select = Control(CellScreen(w, last), "select");
            ASSERT_NE(select, nullptr);
            QTest::mouseClick(select->GetCtrl(), Qt::LeftButton);
        });
        QAction* meter = nullptr;
        for (QAction* a : w.Toolbar().GetToolBar()->actions())
            if (a->text() == "Meter Bridge")
                meter = a;
        ASSERT_NE(meter, nullptr);
        meter->trigger();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(w.IsMeterBridgeOpen());
        EXPECT_TRUE(w.System().GetSelectedDevice() == last);
        // The device list shows the selection: the last device's tile alone.
        for (dspemu::EmuDevice* d : devices) {
            const int id = IdAt(w, d->Address());
            ASSERT_NE(w.GetDevicePanes()->TileOf(id), nullptr) << d->Address();
            EXPECT_EQ(w.GetDevicePanes()->TileOf(id)->IsSelected(), id == last) << d->Address();
        }
    });
}

// The crossover's drop lists name each slope as the crossover diagram draws
// the code the choice sends: the family, the steepness and the direction of
// the list (a high-pass list never sends a low-pass code).
TEST_F(DevicePagesTest, ACrossoverChoiceReachesTheDeviceAsTheSlopeTheListNames)
{
    // The crossover page is on the manufacturer's screen.
    LogInAsDebugManufacturer(home, *login);
    login->debug = false;
    ASSERT_TRUE(StartDevices({{"127.0.72.4", 120}}));
    // The changed loudspeaker processing is listed when the program ends.
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        closer.Start();
        ASSERT_TRUE(ConnectDevices(w));
        dspemu::EmuDevice& dev = *devices.front();
        CFactory* page = PageScreen(w, IdAt(w, dev.Address()));
        ASSERT_NE(page, nullptr);
        struct Case {
            const char* list;
            int sid;
            const char* direction; // the diagram's name part of the list's direction
        } cases[] = {{"Out 1 high pass", 10, "HP"}, {"Out 1 low pass", 14, "TP"}};
        const std::pair<const char*, const char*> families[] = {
            {"Butterworth", "BW"}, {"Linkwitz-Riley", "LR"}, {"Bessel", "BS"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.list);
            CBase* list = Control(page, c.list);
            ASSERT_NE(list, nullptr);
            auto* combo = qobject_cast<QComboBox*>(list->GetCtrl());
            ASSERT_NE(combo, nullptr);
            ASSERT_GE(combo->count(), 5);
            QTest::keyClick(combo, Qt::Key_Home);
            for (int i = 1; i < combo->count(); ++i) {
                const std::string entry = combo->itemText(i).toStdString();
                SCOPED_TRACE(entry);
                // The value before the choice, read once the choice before it
                // has arrived: a value read after the key press may already be
                // the new one.
                ASSERT_TRUE(Delivered(w, dev.Address()));
                const int before = First(dev, 60, c.sid);
                QTest::keyClick(combo, Qt::Key_Down);
                ASSERT_EQ(combo->currentIndex(), i);
                EXPECT_TRUE(WaitUntil([&] { return First(dev, 60, c.sid) != before; }));
                const int code = First(dev, 60, c.sid);
                ASSERT_TRUE(slopemag::IsSlopeType(code)) << code;
                const std::string drawn = slopemag::SlopeTypeName(code);
                // "Butterworth 12 dB" is drawn as "BW", the direction, "12".
                std::string want;
                for (const auto& [family, abbreviation] : families)
                    if (entry.rfind(family, 0) == 0)
                        want = abbreviation;
                ASSERT_FALSE(want.empty()) << "a choice of no known family";
                const std::string steepness =
                    entry.substr(entry.find(' ') + 1, entry.find(" dB") - entry.find(' ') - 1);
                // Linkwitz-Riley names its underlying kind too ("LRBWHP24").
                EXPECT_EQ(drawn.rfind(want, 0), 0u) << drawn;
                EXPECT_NE(drawn.find(c.direction), std::string::npos) << drawn;
                EXPECT_TRUE(drawn.size() > steepness.size() &&
                            drawn.compare(drawn.size() - steepness.size(), steepness.size(), steepness) == 0)
                    << drawn;
            }
        }
    });
}

TEST_F(DevicePagesTest, APagesFirButtonsLoadACoefficientFileIntoTheDeviceAndBypassIt)
{
    ASSERT_TRUE(StartDevices({{std::string(kNet) + "3", 112}}));
    // The coefficient file the user picks in the FIR file chooser.
    const std::filesystem::path file = home / "taps.fit";
    {
        std::ofstream out(file);
        out << "0.5\n0.25\n-0.125\n";
    }
    std::vector<std::string> chosen;
    answers.firFile = [&](MainFir::FirFileChoice& c) {
        chosen.push_back("FIR");
        c.path = file.string();
        c.typeIndex = 2; // "FIR coeffs text"
        return true;
    };
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAll(w));
        dspemu::EmuDevice& dev = *devices.front();
        const int id = IdAt(w, dev.Address());
        CFactory* page = PageScreen(w, id);
        auto button = [&](const char* name) {
            CBase* c = Control(page, name);
            return c ? qobject_cast<QAbstractButton*>(c->GetCtrl()) : nullptr;
        };
        ASSERT_NE(button("Out 1 load FIR"), nullptr);
        ASSERT_NE(button("Out 1 bypass FIR"), nullptr);

        button("Out 1 load FIR")->click();
        EXPECT_EQ(chosen.size(), 1u) << "the load asks for the file";
        // The device keeps its whole coefficient block: the file's taps lead it.
        auto leading = [&] {
            std::vector<float> taps = dev.Objects().GetFloats(40, 100);
            taps.resize(std::min<size_t>(taps.size(), 3));
            return taps;
        };
        EXPECT_TRUE(WaitUntil([&] { return leading() == std::vector<float>{0.5f, 0.25f, -0.125f}; }));
        auto nameOf = [&] {
            const auto o = dev.Objects().Get(9, 200);
            return o ? std::string(o->bytes.begin(), std::find(o->bytes.begin(), o->bytes.end(), 0)) : std::string();
        };
        EXPECT_TRUE(WaitUntil([&] { return nameOf() == "taps"; })) << "the filter's name: " << nameOf();
        // The page names the filter the output runs.
        auto* shownName = dynamic_cast<CTextObj<char>*>(Control(page, "Out 1 FIR name"));
        ASSERT_NE(shownName, nullptr);
        auto shown = [&] { return shownName->text.section(QChar(0), 0, 0).toStdString(); };
        EXPECT_TRUE(WaitUntil([&] { return shown() == "taps"; })) << "the page names " << shown();

        button("Out 1 bypass FIR")->click();
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<float> taps = dev.Objects().GetFloats(40, 100);
            return !taps.empty() && taps.front() == 1.0f &&
                   std::all_of(taps.begin() + 1, taps.end(), [](float t) { return t == 0.0f; });
        })) << "bypass is one tap of 1";
        EXPECT_TRUE(WaitUntil([&] { return nameOf() == "bypass" && shown() == "bypass"; }))
            << "the device names " << nameOf() << ", the page " << shown();

        closer.Start();
    });
}

// On a desktop that writes the decimal comma the toolkit hands that locale to
// the C library at start-up. The user types either form into a page, sees the
// dot in what the page shows, and loads a coefficient file written with dots:
// every value reaches the device as it would under the C locale.
TEST_F(DevicePagesTest, UnderADecimalCommaLocaleTypedCommaAndDotValuesAndAFirFileReachTheDevice)
{
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << CommaLocale::Missing;
    ASSERT_TRUE(StartDevices({{std::string(kNet) + "3", 112}}));
    const std::filesystem::path file = home / "taps.fit";
    std::ofstream(file) << "0.5\n0.25\n-1.25e-1\n";
    answers.firFile = [&](MainFir::FirFileChoice& c) {
        c.path = file.string();
        c.typeIndex = 2; // "FIR coeffs text"
        return true;
    };
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAll(w));
        dspemu::EmuDevice& dev = *devices.front();
        CFactory* page = PageScreen(w, IdAt(w, dev.Address()));

        // EQ band 1 gain in dB; the device holds tenths, the field shows two
        // decimals and its unit. Each entry differs from the one before, so
        // each must arrive.
        CBase* eq = Control(page, "Out 1 EQ 1 gain");
        ASSERT_NE(eq, nullptr);
        auto* eqEdit = eq->GetCtrl()->findChild<QLineEdit*>();
        if (!eqEdit)
            eqEdit = qobject_cast<QLineEdit*>(eq->GetCtrl());
        ASSERT_NE(eqEdit, nullptr);
        struct Entry {
            const char* typed;
            int tenths;
            const char* shown;
        };
        const Entry entries[] = {
            {"-4,5", -45, "-4.5 dB"},
            {"2.5", 25, "2.5 dB"},
            {"-4.5", -45, "-4.5 dB"},
            {"1,5", 15, "1.5 dB"},
        };
        for (const Entry& e : entries) {
            TypeInto(eq, e.typed);
            EXPECT_TRUE(WaitUntil([&] { return First(dev, 80, 12) == e.tenths; }))
                << e.typed << ": the device holds " << First(dev, 80, 12);
            EXPECT_TRUE(WaitUntil([&] { return eqEdit->text().startsWith(e.shown); }))
                << e.typed << ": the field shows " << eqEdit->text().toStdString();
        }

        // Delay: a whole number and a decimal one in the comma form reach the
        // device as samples.
        CBase* delay = Control(page, "Out 1 delay");
        ASSERT_NE(delay, nullptr);
        for (const char* typed : {"2", "0,5"}) {
            const int samples = First(dev, 24, 14);
            TypeInto(delay, typed);
            EXPECT_TRUE(Changes(dev, 24, 14, samples)) << typed;
            EXPECT_GT(First(dev, 24, 14), 0) << typed;
        }

        // A value the device changes shows with the dot.
        auto* dB = dynamic_cast<CLabelObj<spec_dataobj::gain>*>(Control(page, "Out 2 gain dB"));
        ASSERT_NE(dB, nullptr);
        dev.Objects().SetInts(26, 20, {-123});
        dev.Push(26, 20);
        EXPECT_TRUE(WaitUntil([&] { return dB->text().contains("-12.3"); })) << dB->text().toStdString();

        // The coefficient file, written with dots, reaches the device whole.
        CBase* load = Control(page, "Out 1 load FIR");
        ASSERT_NE(load, nullptr);
        qobject_cast<QAbstractButton*>(load->GetCtrl())->click();
        EXPECT_TRUE(WaitUntil([&] {
            std::vector<float> taps = dev.Objects().GetFloats(40, 100);
            taps.resize(std::min<size_t>(taps.size(), 3));
            return taps == std::vector<float>{0.5f, 0.25f, -0.125f};
        })) << "the file's taps do not lead the device's coefficients";
        closer.Start();
    });
}

// With the emulator's own defaults the devices send their measured values as
// they change, so a page's level meter, heatsink temperature and fan speed
// each change within about a second, however seldom the program polls, and
// the level meter shows its value in dB within its scale, lighting segments.
TEST_F(DevicePagesTest, WithTheEmulatorsDefaultsAPagesMetersAndStatusValuesChangeEverySecond)
{
    livePush = dspemu::kLivePush;
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kNet), dspemu::kLivePeriodMs));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAll(w));
        for (dspemu::EmuDevice* d : devices) {
            SCOPED_TRACE(d->Address());
            CFactory* page = PageScreen(w, IdAt(w, d->Address()));
            const char* level = d->Objects().GetInts(8, 12).empty() ? "In 1 level" : "Out 1 level";
            CBase* meter = Control(page, level);
            ASSERT_NE(meter, nullptr) << level;
            auto* bar = dynamic_cast<CBar*>(meter->GetCtrl());
            ASSERT_NE(bar, nullptr);
            auto textOf = [&](const char* name) {
                CBase* c = Control(page, name);
                auto* label = c ? dynamic_cast<QLabel*>(c->GetCtrl()) : nullptr;
                return label ? label->text() : QString();
            };
            for (int change = 0; change < 3; ++change) {
                const double shown = bar->GetData();
                const QString heat = textOf("heatsink"), fan = textOf("fan");
                ASSERT_FALSE(heat.isEmpty());
                ASSERT_FALSE(fan.isEmpty());
                EXPECT_TRUE(WaitUntil([&] { return bar->GetData() != shown; }, 1500))
                    << level << " stands at " << shown;
                EXPECT_TRUE(WaitUntil([&] { return textOf("heatsink") != heat; }, 1500))
                    << "heatsink stands at " << heat.toStdString();
                EXPECT_TRUE(WaitUntil([&] { return textOf("fan") != fan; }, 1500))
                    << "fan stands at " << fan.toStdString();
            }
            EXPECT_TRUE(WaitUntil([&] {
                const auto& e = bar->GetElements();
                return std::any_of(e.begin(), e.end(), [&](const CBar::Element& s) { return bar->IsLit(s); });
            })) << level
                << " lights no segment at " << bar->GetData();
        }
    });
}

// Where a screen's controls do not fit or run into each other: each control
// within its parent's rectangle, no two siblings overlapping (a transparent
// button lies over what it makes clickable by design), each label's and
// button's text within its room, and each level bar with segments wide enough
// to read beside its scale. Empty when the screen is laid out well.
std::vector<std::string> LayoutFaults(CFactory& screen)
{
    screen.grab(); // painted once: the bars place their segments while painting
    std::vector<std::string> faults;
    std::map<QWidget*, std::vector<std::pair<CBase*, QWidget*>>> byParent;
    for (const auto& [key, o] : screen.objects) {
        QWidget* c = o->GetCtrl();
        if (!c || !c->isVisibleTo(&screen))
            continue;
        const std::string name = o->init.name;
        QWidget* parent = c->parentWidget();
        if (parent && !parent->rect().contains(c->geometry()))
            faults.push_back(name + " leaves its parent's rectangle");
        // A splitter places its panes itself, side by side, whatever the
        // description gave them.
        if (o->init.type != OT_TRANSBUTTON && o->init.type != OT_TAB && !qobject_cast<QSplitter*>(parent))
            byParent[parent].emplace_back(o.get(), c);
        const QFontMetrics fm(c->font());
        if (auto* label = qobject_cast<QLabel*>(c); label && !label->wordWrap() && !label->text().isEmpty()) {
            if (fm.horizontalAdvance(label->text()) > label->contentsRect().width())
                faults.push_back(name + ": \"" + label->text().toStdString() + "\" is wider than its room");
        }
        if (auto* button = qobject_cast<QAbstractButton*>(c); button && !button->text().isEmpty()) {
            // A button's frame and padding take some of its width.
            if (fm.horizontalAdvance(button->text()) + 8 > button->width())
                faults.push_back(name + ": \"" + button->text().toStdString() + "\" is wider than its button (" +
                                 std::to_string(fm.horizontalAdvance(button->text())) + " px at " +
                                 std::to_string(QFontInfo(c->font()).pixelSize()) + " px in " +
                                 std::to_string(button->width()) + ")");
        }
        // A table scrolled sideways hides part of each row (a scrolling strip
        // of groups is there to scroll).
        if (auto* table = qobject_cast<QAbstractScrollArea*>(c); table && !qobject_cast<QScrollArea*>(c) &&
                                                                 o->init.type != OT_GROUPSCROLLER &&
                                                                 table->horizontalScrollBar()->isVisible())
            faults.push_back(name + " cuts its rows (it scrolls sideways)");
        if (auto* bar = dynamic_cast<CBar*>(c); bar && bar->GetSegWidth() < 8)
            faults.push_back(name + " has segments of " + std::to_string(bar->GetSegWidth()) + " pixels");
    }
    for (const auto& [parent, controls] : byParent)
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t k = i + 1; k < controls.size(); ++k)
                if (controls[i].second->geometry().intersects(controls[k].second->geometry()))
                    faults.push_back(controls[i].first->init.name + " and " + controls[k].first->init.name +
                                     " overlap");
    return faults;
}

// A resolution of User Settings: the button's text, the scale it gives, and
// whether the user picks it with the pages already shown.
struct Resolution {
    const char* name;
    double scale;
    bool whileConnected;
    const char* testName;
};

class DevicePagesAtResolutionTest : public DevicePagesTest, public ::testing::WithParamInterface<Resolution> {
protected:
    // The user opens User Settings, picks the resolution and closes.
    static void ChooseResolution(Orvilla3& w, const char* name)
    {
        QTimer picker;
        picker.setInterval(20);
        QObject::connect(&picker, &QTimer::timeout, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != "UserSettings")
                return;
            picker.stop();
            for (QRadioButton* b : d->findChildren<QRadioButton*>())
                if (b->text() == name)
                    b->click();
            if (auto* close = d->findChild<QPushButton*>("close"))
                close->click();
        });
        picker.start();
        w.SettingsWindows().UserSettingsDlg();
    }

    // Where a control does not stand where its words place it at the
    // screen's scale (a container that places its children itself excepted).
    static std::vector<std::string> UnscaledControls(CFactory& screen)
    {
        std::vector<std::string> faults;
        const double scale = screen.GetZoomScale();
        const auto scaled = [scale](uint32_t word) {
            LogPos p = UnpackPos(word);
            p.a = ScaleTruncated(p.a, scale);
            p.b = ScaleTruncated(p.b, scale);
            return PackPos(p);
        };
        for (const auto& [key, o] : screen.objects) {
            QWidget* c = o->GetCtrl();
            QWidget* parent = c ? c->parentWidget() : nullptr;
            if (!parent || !c->isVisibleTo(&screen) || qobject_cast<QSplitter*>(parent) || parent->layout())
                continue;
            const QRect want = ComputeRect(scaled(o->init.x), scaled(o->init.y), parent->size());
            if (c->geometry() != want)
                faults.push_back(o->init.name + " stands at " + Text(c->geometry()) + ", not " + Text(want));
        }
        return faults;
    }

    static std::string Text(const QRect& r)
    {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }
};

// Each family's page at each resolution of User Settings, and the meter
// bridge at the size it opens with, show every control whole and scaled.
TEST_P(DevicePagesAtResolutionTest, EachFamilysPageAndBridgeCellKeepsItsControlsWithinTheirRoomsAndApart)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kNet)));
    RunProgram([&](Orvilla3& w) {
        if (!GetParam().whileConnected)
            ChooseResolution(w, GetParam().name);
        ASSERT_TRUE(ConnectAll(w));
        if (GetParam().whileConnected)
            ChooseResolution(w, GetParam().name);
        ASSERT_EQ(w.System().GetScreenScale(), GetParam().scale);
        for (dspemu::EmuDevice* d : devices) {
            SCOPED_TRACE(d->Objects().GetText(9, 7));
            const int id = IdAt(w, d->Address());
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            CFactory* page = PageScreen(w, id);
            ASSERT_NE(page, nullptr);
            EXPECT_FLOAT_EQ(page->GetZoomScale(), float(GetParam().scale));
            for (const std::string& f : LayoutFaults(*page))
                ADD_FAILURE() << f;
            for (const std::string& f : UnscaledControls(*page))
                ADD_FAILURE() << f;
        }
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            MeterBridgeWindow* bridge = w.GetMeterBridgeWindow();
            ASSERT_NE(bridge, nullptr);
            for (dspemu::EmuDevice* d : devices) {
                SCOPED_TRACE(d->Objects().GetText(9, 7));
                const int id = IdAt(w, d->Address());
                auto* cell = qobject_cast<QScrollArea*>(w.GetDevicePanes()->MonitorCell(id));
                ASSERT_NE(cell, nullptr);
                EXPECT_TRUE(WaitUntil([&] { return cell->isVisible(); }));
                EXPECT_FALSE(cell->horizontalScrollBar()->isVisible()) << "the cell scrolls sideways";
                EXPECT_FALSE(cell->verticalScrollBar()->isVisible()) << "the cell scrolls up and down";
                CFactory* screen = CellScreen(w, id);
                ASSERT_NE(screen, nullptr);
                EXPECT_NE(Control(screen, d->Objects().GetInts(8, 12).empty() ? "In 1" : "Out 1"), nullptr)
                    << "the cell shows no level meter";
                for (const std::string& f : LayoutFaults(*screen))
                    ADD_FAILURE() << f;
            }
            bridge->reject();
        });
        w.MeterBridge();
        EXPECT_TRUE(ran);
        // With VELTANO_SHOT naming a PNG file the program's window with each
        // page forward goes beside it as <name>-<resolution test>-<model>.png,
        // the whole page as <name>-<resolution test>-<model>-page.png.
        if (const char* shot = std::getenv("VELTANO_SHOT"); shot && *shot) {
            QString base = QString::fromLocal8Bit(shot);
            if (base.endsWith(".png", Qt::CaseInsensitive))
                base.chop(4);
            for (dspemu::EmuDevice* d : devices) {
                const int id = IdAt(w, d->Address());
                w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
                CFactory* page = PageScreen(w, id);
                ASSERT_NE(page, nullptr);
                ReadyForShot(&w);
                const QString name =
                    base + "-" + GetParam().testName + "-" + QString::fromStdString(d->Objects().GetText(9, 7));
                w.grab().save(name + ".png", "PNG");
                page->grab().save(name + "-page.png", "PNG");
            }
        }
    });
}

const Resolution kResolutions[] = {
    {"normal", 1.0, false, "Normal"},
    {"mid", 1.5, false, "Mid"},
    {"mid", 1.5, true, "MidChosenWithThePagesShown"},
};
INSTANTIATE_TEST_SUITE_P(Resolutions, DevicePagesAtResolutionTest, ::testing::ValuesIn(kResolutions),
                         [](const ::testing::TestParamInfo<Resolution>& info) {
                             return std::string(info.param.testName);
                         });

// The manufacturer's screens, every section of them, keep their controls
// whole too; with VELTANO_SHOT naming a PNG file each section's picture goes
// beside it as <name>-<model>-<section>.png.
TEST_F(DevicePagesTest, EachFamilysManufacturerSectionsKeepTheirControlsWithinTheirRoomsAndApart)
{
    LogInAsDebugManufacturer(home, *login);
    login->debug = false;
    const char* shot = std::getenv("VELTANO_SHOT");
    QString base = shot ? QString::fromLocal8Bit(shot) : QString();
    if (base.endsWith(".png", Qt::CaseInsensitive))
        base.chop(4);
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kNet)));
    ModalCloser closer("Speaker Changed");
    RunProgram([&](Orvilla3& w) {
        closer.Start();
        ASSERT_TRUE(ConnectAll(w));
        for (dspemu::EmuDevice* d : devices) {
            const std::string model = d->Objects().GetText(9, 7);
            SCOPED_TRACE(model);
            const int id = IdAt(w, d->Address());
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            CFactory* page = PageScreen(w, id);
            ASSERT_NE(page, nullptr);
            std::vector<TabBarCtrl*> sections;
            for (QWidget* c : page->findChildren<QWidget*>())
                if (auto* tabs = dynamic_cast<TabBarCtrl*>(c))
                    sections.push_back(tabs);
            ASSERT_FALSE(sections.empty()) << "the manufacturer's screen shows no sections";
            for (TabBarCtrl* tabs : sections)
                for (int i = 0; i < tabs->GetCount(); ++i) {
                    tabs->Bar().setCurrentIndex(i);
                    WaitUntil([&] { return tabs->GetPage(i) && tabs->GetPage(i)->isVisible(); }, 2000);
                    SCOPED_TRACE(tabs->Bar().tabText(i).toStdString());
                    for (const std::string& f : LayoutFaults(*page))
                        ADD_FAILURE() << f;
                    if (!base.isEmpty()) {
                        ReadyForShot(page);
                        page->grab().save(
                            base + "-" + QString::fromStdString(model) + "-" + tabs->Bar().tabText(i) + ".png", "PNG");
                    }
                }
        }
    });
}

// A picture of the program with the four devices connected and their pages
// filled, taken when VELTANO_SHOT names the PNG file to write (best under a
// virtual display: the offscreen platform draws no window decorations).
TEST_F(DevicePagesTest, ShotOfTheConnectedDevicesWhenAsked)
{
    const char* shot = std::getenv("VELTANO_SHOT");
    if (!shot || !*shot)
        GTEST_SKIP() << "VELTANO_SHOT names no file";
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kNet)));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAll(w));
        w.System().GUI_SelectDevice(IdAt(w, addresses.front()), false);
        ReadyForShot(&w);
        EXPECT_TRUE(w.grab().save(QString::fromLocal8Bit(shot), "PNG")) << shot;
    });
}

} // namespace devicepages
} // namespace program

namespace program {
namespace devicepages {

// Pictures of each family's page and of the meter bridge, taken when
// VELTANO_SHOT names a PNG file: the pages go beside it as <name>-<model>.png,
// the bridge as <name>-bridge.png.
TEST_F(DevicePagesTest, ShotOfEachFamilysPageAndTheMeterBridgeWhenAsked)
{
    const char* shot = std::getenv("VELTANO_SHOT");
    if (!shot || !*shot)
        GTEST_SKIP() << "VELTANO_SHOT names no file";
    QString base = QString::fromLocal8Bit(shot);
    if (base.endsWith(".png", Qt::CaseInsensitive))
        base.chop(4);
    livePush = dspemu::kLivePush;
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kNet), dspemu::kLivePeriodMs));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAll(w));
        for (dspemu::EmuDevice* d : devices) {
            const int id = IdAt(w, d->Address());
            w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
            ReadyForShot(&w);
            const QString model = QString::fromStdString(d->Objects().GetText(9, 7));
            EXPECT_TRUE(w.grab().save(base + "-" + model + ".png", "PNG"));
            EXPECT_TRUE(PageScreen(w, id)->grab().save(base + "-" + model + "-page.png", "PNG"));
        }
        QTimer::singleShot(0, [&] {
            MeterBridgeWindow* bridge = w.GetMeterBridgeWindow();
            ASSERT_NE(bridge, nullptr);
            ReadyForShot(bridge);
            EXPECT_TRUE(bridge->grab().save(base + "-bridge.png", "PNG"));
            bridge->reject();
        });
        w.MeterBridge();
    });
}

} // namespace devicepages
} // namespace program
