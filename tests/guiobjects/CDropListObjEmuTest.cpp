// Drop lists and preset lists on a module of the installation's own device
// type, its handler connected over loopback to an emulated device: a bit
// field written over the device's other bits, the handler refilling a list
// with the device's names, and the preset list following stores in the device.

#include "ModuleScreenFixture.h"
#include "guiobjects/CDropListObj.h"
#include "guiobjects/CPresetObj.h"
#include "model/InternalObjects.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <functional>

namespace {

class DropListOnEmulator : public ModuleScreenEmulator {
protected:
    std::string Body() override
    {
        return Ctl("DROPLIST", 1, 6, "field", 10, 10, 140,
                   "<bitpos>4</bitpos><bitlen>2</bitlen><AddVal>0/off/1/low/2/mid/3/high/</AddVal>") +
               Ctl("DROPLIST", InternalObject::CLASS, InternalObject::PRESET_CHOSEN, "presets", 10, 40, 200);
    }
};

} // namespace

TEST_F(DropListOnEmulator, AChoiceWritesItsBitsOverTheDevicesOtherBitsOnce)
{
    auto* field = Find<CDropListObj>(*screen, "field");
    ASSERT_NE(field, nullptr);
    dev->Objects().SetInts(1, 6, {0x3C});
    dev->Push(1, 6);
    ASSERT_TRUE(ModelHolds(1, 6, 0x3C));
    Tick();
    EXPECT_EQ(field->currentText(), "high");

    dev->Objects().SetInts(1, 6, {0x0F});
    dev->Push(1, 6);
    ASSERT_TRUE(ModelHolds(1, 6, 0x0F));
    Tick();
    EXPECT_EQ(field->currentText(), "off");
    dev->Record().Clear();
    field->activated(1);
    ASSERT_TRUE(WaitUntil([&] { return !WritesTo(1, 6).empty(); }));
    EXPECT_TRUE(Drained());
    Tick();
    EXPECT_EQ(WritesTo(1, 6), std::vector<int>{0x1F}) << "one write, the other bits kept";
    EXPECT_EQ(dev->Objects().GetInts(1, 6), std::vector<int>{0x1F});
    EXPECT_EQ(field->currentText(), "low");
}

TEST_F(DropListOnEmulator, TheModuleHandlerRefillsTheListWithTheDevicesPresetNames)
{
    auto* presets = Find<CDropListObj>(*screen, "presets");
    ASSERT_NE(presets, nullptr);
    dev->Objects().SetText(9, 12, "Warm Hall");
    dev->Push(9, 12);
    ASSERT_TRUE(Until([&] {
        std::vector<char> t;
        return dispatcher.GetValues<char>(DEV, K(9, 12), t) && ObjectCharsToString(t) == "Warm Hall";
    }));
    presets->ShowValue(3);
    dev->Record().Clear();
    handler->UpdatePresetList(0);
    pump.RunPending();
    ASSERT_EQ(presets->GetCount(), handler->GetPresetCount());
    EXPECT_EQ(presets->GetEntryLabel(2), "3:Warm Hall");
    EXPECT_EQ(presets->GetKey(2), 3);
    EXPECT_EQ(presets->currentText(), "3:Warm Hall") << "the value shown before the refill";
    EXPECT_TRUE(Drained());
    EXPECT_EQ(AllWrites(), 0) << "the refill keeps the value without writing it";
}

namespace {

// A module that keeps a slot table and the three names of each slot with its
// preset library; slots 1 and 2 hold presets.
class PresetOnEmulator : public ModuleScreenEmulator {
protected:
    void Prepare(dspemu::EmuDevice& d, ObjectList& list) override
    {
        std::vector<std::uint8_t> table(100, 0);
        table[1] = table[2] = 1;
        d.Objects().Define({5, dspemu::LibrarySlots::SLOT_TABLE, 0x08, 100, table});
        list.RemoveObject(K(5, 15));
        auto t = std::make_unique<ObjectT<char>>(5, 15);
        t->data.assign(100, 0);
        t->flags = OF_READABLE;
        list.AddObject(K(5, 15), std::move(t));
        for (int k = 1; k <= CPresetObj::SLOTS; ++k)
            for (int base : {CPresetObj::FAMILY_NAME, CPresetObj::AMPTYPE_NAME}) {
                const int sid = base + k;
                d.Objects().Define({9, sid, 0x08, 16, {}});
                auto n = std::make_unique<ObjectT<char>>(9, static_cast<uint16_t>(sid));
                n->data.assign(16, 0);
                n->flags = OF_READABLE | OF_WRITEABLE;
                list.AddObject(K(9, sid), std::move(n));
            }
        d.Objects().SetText(9, CPresetObj::FAMILY_NAME + 1, "Club");
        d.Objects().SetText(9, CPresetObj::AMPTYPE_NAME + 1, "D80");
    }
    // A split screen: a scrolling group with a bit-field drop list and its
    // word on the left, the preset list on the right.
    std::string Body() override
    {
        return "<control type=\"SPLIT\" id=\"0\" sid=\"0\" name=\"split\"><hfill a=\"0\" b=\"0\"/>"
               "<vfill a=\"0\" b=\"0\"/><param><Horizontal>4500</Horizontal></param>"
               "<control type=\"GROUPSCROLLER\" id=\"0\" sid=\"0\" name=\"scroll\"><param><PaneSize>300,400"
               "</PaneSize></param>" +
               Ctl("LABEL", 1, 6, "word", 10, 10, 120) +
               Ctl("DROPLIST", 1, 6, "field", 10, 40, 140,
                   "<bitpos>4</bitpos><bitlen>2</bitlen><AddVal>0/off/1/low/2/mid/3/high/</AddVal>") +
               "</control><control type=\"GROUP\" id=\"0\" sid=\"0\" name=\"right\">" +
               Ctl("PRESET", 5, 10, "presets", 10, 10, 260) + "</control></control>";
    }

    // Runs the GUI thread, virtual time included, until pred holds.
    bool Settles(const std::function<bool()>& pred)
    {
        return WaitUntil([&] {
            pump.AdvanceTime(50);
            handler->PopulateLiveData();
            return pred();
        });
    }
};

} // namespace

TEST_F(PresetOnEmulator, ShowsTheDevicesSlotsAndReadsThemAgainAfterAStore)
{
    auto* presets = Find<CPresetObj>(*screen, "presets");
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(Settles([&] { return presets->GetEntryLabel(0) == "1|Preset 1|Club|D80"; }))
        << presets->GetEntryLabel(0);
    EXPECT_EQ(presets->GetCount(), 99);
    EXPECT_EQ(presets->GetEntryLabel(2), "3|[empty]|[empty]|[empty]");
    EXPECT_EQ(presets->GetEntryLabel(1), "2|Preset 2||");
    // Names are asked only for the used slots.
    EXPECT_FALSE(Entries(ASP_CMD_READ, 9, 10).empty());
    EXPECT_TRUE(Entries(ASP_CMD_READ, 9, 12).empty());

    // Another program names slot 3 and stores the setting there.
    dev->Objects().SetText(9, 12, "Night");
    dev->Record().Clear();
    const uint32_t store = K(5, 12);
    dispatcher.SetValue<int>(DEV, &store, {3}, 0, nullptr);
    ASSERT_TRUE(Settles([&] { return !Entries(ASP_CMD_WRITE, 5, 12).empty(); }));
    ASSERT_TRUE(Settles([&] { return presets->GetEntryLabel(2) == "3|Night||"; })) << presets->GetEntryLabel(2);
    EXPECT_FALSE(Entries(ASP_CMD_READ, 5, 15).empty()) << "the slot table was read again";
    EXPECT_FALSE(Entries(ASP_CMD_READ, 5, 11).empty()) << "and the active slot";
    EXPECT_TRUE(Settles([&] { return presets->GetValue() == 3; })) << "the stored preset is active";

    // Choosing slot 1 writes the slot into the object's parameter.
    dev->Record().Clear();
    presets->activated(0);
    ASSERT_TRUE(Settles([&] { return !WritesTo(5, 10).empty(); }));
    EXPECT_EQ(WritesTo(5, 10), std::vector<int>{1});

    // The split screen on the emulated device when a screenshot is asked for.
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        dev->Objects().SetInts(1, 6, {0x2F});
        dev->Push(1, 6);
        ASSERT_TRUE(ModelHolds(1, 6, 0x2F));
        Tick();
        screen->setWindowTitle("Split screen on an emulated module");
        screen->resize(620, 260);
        screen->show();
        ReadyForShot(screen.get());
        presets->showPopup();
        ReadyForShot(presets->view()->window());
        QPixmap shot = screen->grab();
        if (QWidget* popup = presets->view() ? presets->view()->window() : nullptr; popup && popup->isVisible()) {
            QPixmap all(shot.width(), std::max(shot.height(), popup->y() - screen->y() + popup->height()));
            all.fill(Qt::white);
            QPainter p(&all);
            p.drawPixmap(0, 0, shot);
            p.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - screen->mapToGlobal(QPoint(0, 0)), popup->grab());
            p.end();
            shot = all;
        }
        shot.save(QString::fromUtf8(dir) + "/split-scroller-droplist-preset-emu.png");
        presets->hidePopup();
    }
}
