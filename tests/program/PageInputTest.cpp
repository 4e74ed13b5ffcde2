// What the user's mouse and keys do on a device page: the wheel scrolls the
// page and changes no field it passes over (a field takes the wheel only while
// it has the keyboard focus); a click opens the preset list, and a preset
// chosen there loads and is shown with the values it holds; leaving a field
// whose text the user did not change sends nothing.
#include "InstalledTemplates.h"
#include "ScreenHelpers.h"

#include "controls/MyEditDoubleSpin.h"
#include "model/InternalObjects.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <qtestspontaneevent.h>

#include <algorithm>

namespace program {
namespace {

constexpr const char* kPageNet = "127.0.96.";

class PageInputTest : public ProgramTest {
protected:
    PageInputTest() { prompts.answers[kStoreQuestion] = false; }

    // The device's page brought forward by its tab; its screen.
    static CFactory* BringPage(Orvilla3& w, dspemu::EmuDevice& d)
    {
        const int id = DeviceIdAt(w, d.Address());
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        return PageScreen(w, id);
    }

    // The wheel turned one notch at a point of the page's view, as the window
    // system delivers it: to the window, which hands it to the widget under
    // the pointer, from where an event nobody takes goes on to the parents.
    static void Wheel(QScrollArea& page, QPoint at, int delta)
    {
        QWidget* top = page.window();
        const QPointF local = QPointF(page.viewport()->mapTo(top, at));
        QWheelEvent e(local, top->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::sendEvent(top->windowHandle(), &e);
    }

    // The user switches the device's first mute from its page and the device
    // receives it. Writes leave in order: what the page sent before it has
    // been received by then. The writes before the mute's.
    static std::vector<dspemu::RecordedEntry> WritesBeforeAMute(CFactory& screen, dspemu::EmuDevice& d)
    {
        CBase* mute = Control(&screen, "Out 1 mute");
        auto* button = mute ? qobject_cast<QAbstractButton*>(mute->GetCtrl()) : nullptr;
        if (!button) {
            ADD_FAILURE() << "the page has no mute";
            return {};
        }
        button->click();
        auto firstMute = [&](const std::vector<dspemu::RecordedEntry>& writes) {
            return std::find_if(writes.begin(), writes.end(),
                                [](const dspemu::RecordedEntry& e) { return e.cls == 22 && e.obj == 14; });
        };
        EXPECT_TRUE(WaitUntil([&] {
            const auto writes = Writes(d);
            return firstMute(writes) != writes.end();
        })) << "the mute did not reach the device";
        auto writes = Writes(d);
        writes.erase(firstMute(writes), writes.end());
        return writes;
    }

    static std::vector<dspemu::RecordedEntry> Writes(dspemu::EmuDevice& d)
    {
        std::vector<dspemu::RecordedEntry> out;
        for (const auto& e : d.Record().Snapshot())
            if (e.Command() == ASP_CMD_WRITE)
                out.push_back(e);
        return out;
    }

    // Whether the writes end with a preset load: the slot, then the request
    // for the report of what the preset holds.
    static bool EndsWithAPresetLoad(const std::vector<dspemu::RecordedEntry>& writes)
    {
        return writes.size() >= 2 && writes.back().cls == 1 && writes.back().obj == 101 &&
               writes[writes.size() - 2].cls == 5 && writes[writes.size() - 2].obj == 10;
    }
};

// Each family's page, with its preset list.
class PagePresetTest : public PageInputTest, public ::testing::WithParamInterface<FamilyCase> {};

} // namespace

TEST_F(PageInputTest, TheWheelOverAPageScrollsItAndChangesNoFieldItPasses)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kPageNet)));
    RunProgram([&](Orvilla3& w) {
        // A window lower than the pages, so that each page scrolls.
        w.resize(1200, 620);
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        for (dspemu::EmuDevice* d : devices) {
            SCOPED_TRACE(d->Address());
            CFactory* screen = BringPage(w, *d);
            auto* page = qobject_cast<QScrollArea*>(w.GetDevicePanes()->DeviceTabs()->currentWidget());
            ASSERT_TRUE(screen && page);
            QScrollBar* bar = page->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0) << "the page fits: nothing to scroll";
            // The pointer rests on the first number field in view.
            QPoint at(-1, -1);
            for (const auto& [key, o] : screen->objects) {
                auto* field = qobject_cast<MyEditDoubleSpin*>(o->GetCtrl());
                if (!field || !field->isVisibleTo(page) || field->isReadOnly())
                    continue;
                const QPoint c = field->mapTo(page->viewport(), field->rect().center());
                if (page->viewport()->rect().contains(c) && page->viewport()->childAt(c) == field) {
                    at = c;
                    break;
                }
            }
            ASSERT_TRUE(page->viewport()->rect().contains(at)) << "no number field in view";
            ASSERT_FALSE(QApplication::focusWidget() && screen->isAncestorOf(QApplication::focusWidget()));
            const int top = bar->value();
            d->Record().Clear();
            // Eight notches down and two back up, over whatever passes under
            // the pointer.
            for (int delta : {-120, -120, -120, -120, -120, -120, -120, -120, 120, 120})
                Wheel(*page, at, delta);
            EXPECT_GT(bar->value(), top) << "the page did not scroll";
            for (const auto& e : WritesBeforeAMute(*screen, *d))
                ADD_FAILURE() << "the wheel wrote (" << e.cls << "," << e.obj << ")";
        }
    });
}

TEST_F(PageInputTest, AClickOpensThePresetListAndOnlyAChosenEntryLoadsAPreset)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kPageNet)));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        int lists = 0;
        for (dspemu::EmuDevice* d : devices) {
            CFactory* screen = BringPage(w, *d);
            ASSERT_NE(screen, nullptr);
            CBase* presets = nullptr;
            for (const auto& [key, o] : screen->objects)
                if (o->GetTypeName() == "PRESET")
                    presets = o.get();
            if (!presets)
                continue; // this family keeps no slot table
            ++lists;
            SCOPED_TRACE(d->Address());
            auto* list = qobject_cast<QComboBox*>(presets->GetCtrl());
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(WaitUntil([&] { return list->count() >= 3; })) << list->count() << " entries";
            ASSERT_TRUE(Delivered(w, d->Address()));
            d->Record().Clear();
            // The third entry chosen in the open list.
            const int slot = list->itemData(2).toInt();
            ASSERT_NO_FATAL_FAILURE(ChooseInListWithTheKeys(*list, 2));
            EXPECT_TRUE(WaitUntil([&] { return EndsWithAPresetLoad(Writes(*d)); }))
                << "the chosen preset was not loaded";
            // Nothing before the choice: the click itself loaded nothing.
            const auto writes = Writes(*d);
            ASSERT_GE(writes.size(), 2u);
            EXPECT_EQ(writes.size(), 2u) << "more than the choice was written";
            EXPECT_EQ(writes.front().Int(0), slot) << "the slot, not its place in the list";
        }
        EXPECT_GT(lists, 0) << "no family's page holds a preset list";
    });
}

TEST_P(PagePresetTest, AChosenPresetIsShownWithTheValuesItHolds)
{
    const std::string at = std::string(kPageNet) + "20";
    // The device's preset slot keeps another Out 1 gain than the one the
    // device runs with.
    constexpr int kSlot = 3;
    ASSERT_TRUE(StartDevices({{at, GetParam().type}}));
    dspemu::EmuDevice& dev = *devices[0];
    ASSERT_NE(dev.Library(), nullptr);
    const int running = First(dev, 26, 10);
    const ObjectList* templ = TemplateLists().Find(static_cast<std::uint32_t>(GetParam().type));
    ASSERT_NE(templ, nullptr);
    const auto* gain = templ->FindT<int>(ObjectKey::Key(26, 10));
    ASSERT_NE(gain, nullptr);
    const int stored = running != gain->min() ? gain->min() : gain->max();
    ASSERT_TRUE(dev.Objects().SetInts(26, 10, {stored}));
    ASSERT_TRUE(dev.Library()->StorePreset(kSlot));
    ASSERT_TRUE(dev.Objects().SetInts(26, 10, {running}));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        const int id = DeviceIdAt(w, at);
        CFactory* screen = BringPage(w, dev);
        ASSERT_NE(screen, nullptr);
        CBase* presets = Control(screen, "presets");
        ASSERT_NE(presets, nullptr);
        auto* list = qobject_cast<QComboBox*>(presets->GetCtrl());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return list->findData(kSlot) >= 0; })) << list->count() << " entries";
        ASSERT_EQ(ShownOnPage(w, id, 26, 10), running);
        // What the program wrote as the device came online has arrived.
        ASSERT_TRUE(Delivered(w, at));
        dev.Record().Clear();
        ASSERT_NO_FATAL_FAILURE(ChooseInListWithTheKeys(*list, list->findData(kSlot)));
        // The device loads the slot and is asked for what it holds, once.
        ASSERT_TRUE(WaitUntil([&] { return EndsWithAPresetLoad(Writes(dev)); })) << "the chosen preset was not loaded";
        const auto writes = Writes(dev);
        std::string seen;
        for (const auto& e : writes)
            seen += " (" + std::to_string(e.cls) + "," + std::to_string(e.obj) + ")=" + std::to_string(e.Int(0));
        ASSERT_EQ(writes.size(), 2u) << "more than the load was written:" << seen;
        EXPECT_EQ(writes[0].Int(0), kSlot);
        EXPECT_EQ(writes[1].Int(0), 1);
        EXPECT_EQ(First(dev, 26, 10), stored) << "the device did not load the preset";
        // The page shows the preset's gain, not the one the last preset left.
        EXPECT_TRUE(WaitUntil([&] { return ShownOnPage(w, id, 26, 10) == stored; })) << ShownOnPage(w, id, 26, 10);
        // The list shows the slot the device runs, and the show stores it.
        EXPECT_TRUE(WaitUntil([&] {
            return ShownOnPage(w, id, 5, 11) == kSlot &&
                   ShownOnPage(w, id, InternalObject::CLASS, InternalObject::PRESET) == kSlot;
        })) << ShownOnPage(w, id, 5, 11);
        EXPECT_TRUE(WaitUntil([&] { return list->currentData().toInt() == kSlot; }))
            << list->currentText().toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Families, PagePresetTest, ::testing::ValuesIn(kFourFamilies), FamilyCaseName);

TEST_F(PageInputTest, LeavingAFieldWhoseTextTheUserDidNotChangeSendsNothing)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily(kPageNet)));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(WaitUntil([&] { return PagesPopulated(w, addresses); }));
        for (dspemu::EmuDevice* d : devices) {
            SCOPED_TRACE(d->Address());
            CFactory* screen = BringPage(w, *d);
            ASSERT_NE(screen, nullptr);
            d->Record().Clear();
            for (const char* name : {"Out 1 EQ 1 gain", "Out 1 EQ 1 freq", "Out 1 delay", "device name"}) {
                SCOPED_TRACE(name);
                CBase* field = Control(screen, name);
                ASSERT_NE(field, nullptr);
                QWidget* c = field->GetCtrl();
                auto* edit = qobject_cast<QLineEdit*>(c) ? qobject_cast<QLineEdit*>(c) : c->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                // Into the field and out again with Tab, typing nothing.
                TypeInto(field, "", Qt::Key_Tab);
                // Its own number (or name) typed over it and taken with Enter.
                static const QRegularExpression number("^[-+]?[0-9]*[.,]?[0-9]*");
                const QString shown = edit->text();
                const QString typed = name == std::string("device name") ? shown : number.match(shown).captured(0);
                ASSERT_FALSE(typed.isEmpty()) << shown.toStdString();
                TypeInto(field, typed);
                EXPECT_EQ(edit->text(), shown);
            }
            for (const auto& e : WritesBeforeAMute(*screen, *d))
                ADD_FAILURE() << "leaving a field wrote (" << e.cls << "," << e.obj << ")";
        }
    });
}

} // namespace program
