// Buttons, a multiplexer and tables on a screen of the installation's own
// device type, its handler connected over loopback to an emulated device: a
// press reaches the device as the writes it makes, in order; a pushed pair
// shows its state; a table follows a pushed row and writes the row a user
// clicks; nothing received goes back to the device.

#include "ImageSetFixture.h"
#include "ModuleScreenFixture.h"

#include "controls/NStateButton.h"
#include "guiobjects/CArrayCtrlObj.h"
#include "guiobjects/CButtonObj.h"
#include "guiobjects/CMux2to2Obj.h"
#include "model/InternalObjects.h"

#include <QHBoxLayout>
#include <QTest>

#include <cstdlib>

namespace {

std::string Screen()
{
    const std::string body =
        Ctl("BUTTON", 8, 22, "Reset level", 10, 10, 120, 28, "<SetValue2>0</SetValue2><SetValue>1</SetValue>") +
        Ctl("BUTTON", 16, 1, "View 4,5,6,7", 10, 45, 120, 28,
            "<SetValue>4,5,6,7</SetValue><color1>0x3060c0</color1><color2>0xff00</color2><Color>255,255,255</Color>") +
        Ctl("BUTTON", 8, 22, "Skinned", 10, 80, 120, 28,
            "<SetValue>2</SetValue><Stylepath>knob,4,4,20,20</Stylepath>") +
        Ctl("BUTTON", 8, 22, "Picture", 10, 115, 120, 40, "<Imagepath>Grafik/logo.png</Imagepath>") +
        Ctl("MUX2TO2", 8, 42, "route", 10, 165, 120, 28,
            "<AddVal>0/Off/1/A to 2/2/B to 1/3/B both/4/A both/5/All/6/All B/7/All A/</AddVal>") +
        Ctl("ARRAYCTRL", 5, 10, "presets", 150, 10, 200, 190,
            "<Cols>2</Cols><Rows>6</Rows><ColWidths>40 140</ColWidths><RowDefaultHeight>24</RowDefaultHeight>") +
        Ctl("ARRAYCTRL", InternalObject::CLASS, InternalObject::PRESET_LIST, "library", 360, 10, 200, 190,
            "<ColWidths>40 140</ColWidths>");
    return Document(body);
}

class ButtonsOnEmulator : public CopiedScreenOnEmulator {
protected:
    std::string ScreenDocument() override { return Screen(); }
    int ScreenWidth() const override { return 580; }
    int ScreenHeight() const override { return 210; }
    void SetUp() override
    {
        pictures.AddKnobsAndLogo();
        CopiedScreenOnEmulator::SetUp();
    }

    InstalledPictures pictures;
};

} // namespace

TEST_F(ButtonsOnEmulator, APressReachesTheDeviceAsItsWritesInOrder)
{
    auto* reset = Find<CButtonObj<int>>(screen, "Reset level");
    auto* list = Find<CButtonObj<int>>(screen, "View 4,5,6,7");
    ASSERT_TRUE(reset && list);
    QTest::mouseClick(reset, Qt::LeftButton);
    auto w = WaitWrites(2);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], (Write{8, 22, {0}})) << "the pre-press value first";
    EXPECT_EQ(w[1], (Write{8, 22, {1}})) << "then the press value";
    EXPECT_EQ(dev->Objects().GetInts(8, 22), std::vector<int>{1});

    dev->Record().Clear();
    QTest::mouseClick(list, Qt::LeftButton);
    w = WaitWrites(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].cls, 16);
    EXPECT_EQ(w[0].obj, 1);
    EXPECT_EQ(dev->Objects().GetInts(16, 1), (std::vector<int>{4, 5, 6, 7})) << "the whole list, as one write";
}

TEST_F(ButtonsOnEmulator, AMultiplexerWritesItsPairAndShowsAPushedPair)
{
    auto* mux = Find<CMux2to2Obj<int>>(screen, "route");
    ASSERT_NE(mux, nullptr);
    dev->Objects().SetInts(8, 42, {0});
    dev->Objects().SetInts(8, 43, {0});
    dev->Push(8, 42);
    dev->Push(8, 43);
    ASSERT_TRUE(ModelHolds(8, 42, 0));
    ASSERT_TRUE(ModelHolds(8, 43, 0));
    Tick();
    EXPECT_EQ(mux->button->GetData(), QVariant(0));
    dev->Record().Clear();

    QTest::mouseClick(mux, Qt::LeftButton);
    const auto first = WaitWrites(2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], (Write{8, 42, {0x0001}})) << "state 1: the first parameter first";
    EXPECT_EQ(first[1], (Write{8, 43, {0x0100}}));
    dev->Record().Clear();
    QTest::mouseClick(mux, Qt::LeftButton);
    const auto w = WaitWrites(2);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], (Write{8, 42, {0x0100}})) << "state 2: the first parameter first";
    EXPECT_EQ(w[1], (Write{8, 43, {0x0001}}));
    EXPECT_EQ(dev->Objects().GetInts(8, 42), std::vector<int>{0x0100});
    EXPECT_EQ(dev->Objects().GetInts(8, 43), std::vector<int>{0x0001});

    dev->Record().Clear();
    dev->Objects().SetInts(8, 42, {0x0101});
    dev->Objects().SetInts(8, 43, {0x0100});
    dev->Push(8, 42);
    dev->Push(8, 43);
    ASSERT_TRUE(ModelHolds(8, 43, 0x0100));
    ASSERT_TRUE(ModelHolds(8, 42, 0x0101));
    Tick();
    EXPECT_EQ(mux->button->GetData(), QVariant(6));
    EXPECT_EQ(mux->button->GetText(), "All B");
    EXPECT_TRUE(Drained());
    EXPECT_TRUE(Writes().empty()) << "a pushed pair is not written back";
}

TEST_F(ButtonsOnEmulator, ATableFollowsAPushedRowAndWritesTheRowAUserClicks)
{
    auto* presets = Find<CArrayCtrlObj<int>>(screen, "presets");
    auto* library = Find<CArrayCtrlObj<int>>(screen, "library");
    ASSERT_TRUE(presets && library);
    for (int r = 0; r < 6; ++r) {
        presets->SetCell(r, 0, std::to_string(r));
        presets->SetCell(r, 1, "Preset " + std::to_string(r));
    }
    dev->Objects().SetInts(5, 10, {4});
    dev->Push(5, 10);
    ASSERT_TRUE(ModelHolds(5, 10, 4));
    Tick();
    EXPECT_EQ(presets->currentRow(), 4);
    EXPECT_TRUE(Drained());
    EXPECT_TRUE(Writes().empty()) << "a received row is not echoed";

    // The handler shapes and fills the tables of its parameter.
    handler->RefreshChannelNames(0);
    pump.RunPending();
    ASSERT_GT(library->rowCount(), 0);
    EXPECT_EQ(library->columnCount(), 2);
    EXPECT_EQ(library->GetCell(0, 0), "1");
    EXPECT_EQ(library->GetCell(0, 1), "--------");

    screen.show();
    const QPoint at = presets->visualRect(presets->model()->index(2, 1)).center();
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The clicked row is a preset the user chose: the device loads it and is
    // asked for what it holds.
    const auto w = WaitWrites(2);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], (Write{5, 10, {2}}));
    EXPECT_EQ(w[1], (Write{1, 101, {1}}));
    EXPECT_EQ(dev->Objects().GetInts(5, 10), std::vector<int>{2});

    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        auto* mux = Find<CMux2to2Obj<int>>(screen, "route");
        QTest::mouseClick(mux, Qt::LeftButton);
        QTest::mouseClick(mux, Qt::LeftButton);
        QWidget window;
        window.setWindowTitle("Buttons, multiplexer and tables on an emulated device");
        auto* row = new QHBoxLayout(&window);
        screen.setParent(&window);
        screen.setMinimumSize(580, 210);
        row->addWidget(&screen);
        auto* nstate = new NStateButton;
        nstate->setMinimumSize(110, 28);
        nstate->AddStateLabel(0, "Low");
        nstate->AddStateLabel(1, "Mid");
        nstate->AddStateLabel(2, "High");
        nstate->SetIndex(1);
        row->addWidget(nstate, 0, Qt::AlignTop);
        window.resize(740, 230);
        window.show();
        ReadyForShot(&window);
        window.grab().save(QString::fromUtf8(dir) + "/buttons-mux-array-emu.png");
        screen.setParent(nullptr);
    }
}
