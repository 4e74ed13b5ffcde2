// The display objects on one screen of the installation's own device type,
// its handler connected over loopback to an emulated device: a level the
// device pushes every 50 ms, then no more, draws the time diagram one sample
// per period and the UIP meter one sample per value; a pushed byte string
// with a zero shows cut on a static and whole on a text object; a value
// table shows every element and writes nothing; static and text objects
// write their element. The screen holds every display class at once.

#include "ModuleScreenFixture.h"

#include "guiobjects/CNStateButtonObj.h"
#include "guiobjects/CStaticMeterObj.h"
#include "guiobjects/CTabControlObj.h"
#include "guiobjects/CTextObjs.h"
#include "guiobjects/CTimeDiagramObj.h"
#include "guiobjects/CTransparentButtonObj.h"
#include "guiobjects/CValueTableCtrlOb.h"

#include <QTest>

#include <cstdlib>

namespace {

// A control at x, y of size w x h; params are the children of its param
// element, children its own child controls.
std::string Item(const char* type, int id, int sid, const char* name, int x, int y, int w, int h,
                 const std::string& params = "", const std::string& children = "")
{
    return std::string("<control type=\"") + type + "\" id=\"" + std::to_string(id) + "\" sid=\"" +
           std::to_string(sid) + "\" name=\"" + name + "\"><left a=\"" + std::to_string(x) + "\" size=\"" +
           std::to_string(w) + "\"/><top a=\"" + std::to_string(y) + "\" size=\"" + std::to_string(h) + "\"/>" +
           (params.empty() ? "" : "<param>" + params + "</param>") + children + "</control>";
}

std::string Page(const char* name, int key, const std::string& children)
{
    return Item("GROUP", 0, 0, name, 0, 0, 10, 10, "<key>" + std::to_string(key) + "</key>", children);
}

// Input peak (8,10) as a sampling time diagram and a UIP meter; the device's
// name (9,8) and model (9,7) as statics and text objects in several fonts;
// the mode record (7,23) and the view parameters (16,1) as value tables; the
// output meter (8,12) as a static meter; a channel's level difference as
// n-state and transparent buttons; nested tabs.
std::string DisplayScreen()
{
    const std::string texts =
        Item("STATIC", 9, 8, "name label", 10, 10, 220, 26,
             "<Fontsize>20</Fontsize><Fontmode>Bold</Fontmode><Color>0,0,128</Color><Align>ALIGN_LEFT</Align>") +
        Item("STATIC", 9, 7, "model label", 10, 40, 220, 22,
             "<Fontsize>15</Fontsize><Fontmode>Italic</Fontmode><Color>128,0,0</Color><Align>ALIGN_RIGHT</Align>") +
        Item("STATIC", 8, 2, "headroom label", 10, 66, 220, 20,
             "<Fontname>DejaVu Serif</Fontname><Fontsize>14</Fontsize><Fontmode>Underline</Fontmode>"
             "<Color>0,96,0</Color><Align>ALIGN_CENTER</Align>") +
        Item("TEXT", 9, 8, "name text", 10, 92, 220, 26, "<Fontsize>16</Fontsize>") +
        Item("TEXT", 9, 7, "model text", 10, 122, 220, 24,
             "<Fontsize>13</Fontsize><Fontmode>Bold,Transparent</Fontmode><Color>90,40,140</Color>") +
        Item("STATIC", 34, 10, "mix label", 250, 270, 60, 22, "<Color>0,0,0</Color>") +
        Item("TEXT", 34, 10, "mix text", 320, 270, 60, 22, "<elem>2</elem>");
    const std::string tables = Item("VALUETABLE", 7, 23, "mode record", 10, 160, 110, 150) +
                               Item("VALUETABLE", 16, 1, "view params", 130, 160, 100, 150);
    const std::string strip = Item("TIMEDIAGRAM", 8, 10, "peak history", 250, 10, 280, 130,
                                   "<TimeMode>1</TimeMode><TimerMs>100</TimerMs><color>0,90,200</color>") +
                              Item("UIPMETER", 8, 10, "peak trace", 250, 150, 280, 110) +
                              Item("STATICMETER", 8, 12, "out meter", 540, 10, 24, 250);
    const std::string inner =
        Item("TAB", 8, 44, "inner", 0, 0, 180, 110, "<key>3</key>",
             Page("Low", 1, Item("STATIC", 9, 7, "low model", 10, 10, 150, 22, "<Color>0,0,0</Color>")) +
                 Page("High", 2, ""));
    const std::string buttons =
        Item("NSTATEBUTTON", 8, 43, "mode", 10, 10, 90, 30,
             "<AddVal>0/Off/1/On/2/Auto/</AddVal><color1>0x3060c0</color1><color2>0xffffff</color2>") +
        Item("TRANSBUTTON", 8, 22, "glass", 110, 10, 70, 30, "<IsButton/><SetValue>5</SetValue>");
    // A tab object fills its parent: its own group places it.
    const std::string tabs =
        Item("GROUP", 0, 0, "tab frame", 580, 10, 210, 170, "",
             Item("TAB", 8, 42, "pages", 0, 0, 10, 10, "", Page("Buttons", 1, buttons) + Page("Empty", 2, "") + inner));
    return Document(texts + tables + strip + tabs);
}

class DisplayObjectsOnEmulator : public CopiedScreenOnEmulator {
protected:
    std::string ScreenDocument() override { return DisplayScreen(); }
    int ScreenWidth() const override { return 800; }
    int ScreenHeight() const override { return 330; }
    void FirstTick() override { Publish(); }

    // Hands the values received so far to the screen, as the program's
    // publish tick does (without its polling reads, so that only pushed
    // values arrive).
    void Publish()
    {
        pump.RunPending();
        handler->PublishPendingKeys();
    }
    // The device pushes its current object; true once pred() holds on the screen.
    bool PushUntil(int cls, int obj, const std::function<bool()>& pred)
    {
        dev->Push(cls, obj);
        return pump.RunUntil(
            [&] {
                Publish();
                return pred();
            },
            kWait);
    }
    void Quiet()
    {
        pump.RunUntil([] { return false; }, 250);
    }
    std::vector<std::uint8_t> DeviceBytes(int cls, int obj)
    {
        auto v = dev->Objects().Get(cls, obj);
        return v ? v->bytes : std::vector<std::uint8_t>{};
    }
    template <class Chart> static std::vector<int> Samples(Chart& c)
    {
        std::vector<int> v;
        for (const auto& p : c.GetChannel(0)->points)
            v.push_back(p.value);
        return v; // newest first
    }
};

using CTimeDiagramObjEmuTest = DisplayObjectsOnEmulator;
using CTextObjsEmuTest = DisplayObjectsOnEmulator;
using CValueTableCtrlObEmuTest = DisplayObjectsOnEmulator;
using DisplayObjectsScreenEmuTest = DisplayObjectsOnEmulator;

} // namespace

TEST_F(CTimeDiagramObjEmuTest, ALevelPushedEvery50msThenStoppedGivesOneSamplePerPeriodThenTheMinimum)
{
    auto* history = Find<CTimeDiagramObj<int>>(screen, "peak history");
    auto* trace = Find<CUIPMeterObj<int>>(screen, "peak trace");
    ASSERT_TRUE(history && trace);
    EXPECT_EQ(history->GetTimeMode(), 1);
    EXPECT_EQ(history->GetChannel(0)->color, QColor(0, 90, 200)) << "retargeting keeps the colour";
    const int minimum = history->GetChannel(0)->minValue;
    EXPECT_EQ(minimum, -1000) << "the input peak's lower limit";
    const std::vector<int> before = Samples(*history), traceBefore = Samples(*trace);

    // Ten levels, one every 50 ms of the diagrams' clock; the period is 100 ms.
    std::vector<int> pushed;
    for (int i = 0; i < 10; ++i) {
        const int level = -600 + 45 * i;
        pushed.push_back(level);
        ASSERT_TRUE(dev->Objects().SetInts(8, 10, {level}));
        ASSERT_TRUE(PushUntil(8, 10, [&] { return history->GetValue() == level && trace->GetValue() == level; }))
            << "push " << i;
        pump.AdvanceTime(50);
    }
    // The device falls silent for three periods.
    pump.AdvanceTime(300);

    std::vector<int> expected = {minimum, minimum, minimum};
    for (int i = 9; i >= 1; i -= 2)
        expected.push_back(pushed[i]); // the last value of each period
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(Samples(*history), expected);

    // The UIP meter samples every received value, with or without a clock.
    std::vector<int> traced(pushed.rbegin(), pushed.rend());
    traced.insert(traced.end(), traceBefore.begin(), traceBefore.end());
    EXPECT_EQ(Samples(*trace), traced);
    Quiet();
    EXPECT_TRUE(Writes().empty()) << "received levels are never written back";
}

TEST_F(CTextObjsEmuTest, APushedByteStringShowsCutOnAStaticAndWholeOnATextObject)
{
    auto* label = Find<CStaticObj<char>>(screen, "name label");
    auto* text = Find<CTextObj<char>>(screen, "name text");
    auto* headroom = Find<CStaticObj<int>>(screen, "headroom label");
    auto* sumLabel = Find<CStaticObj<char>>(screen, "mix label");
    auto* sumText = Find<CTextObj<char>>(screen, "mix text");
    ASSERT_TRUE(label && text && headroom && sumLabel && sumText);
    EXPECT_EQ(label->text(), "Vorn24") << "the name read at connection";

    const std::string name("Amp\0Left", 8);
    ASSERT_TRUE(dev->Objects().SetText(9, 8, name));
    ASSERT_TRUE(PushUntil(9, 8, [&] { return label->text() == "Amp"; }));
    EXPECT_TRUE(text->text.startsWith("Amp"));
    EXPECT_EQ(text->text.indexOf('L'), -1) << "the module keeps a received name up to its zero";

    // The output's input mix travels as four bytes in one word: the text object
    // shows all four, the static stops at the zero.
    const std::uint8_t mix[4] = {'A', 0, 'B', 'C'};
    ASSERT_TRUE(dev->Objects().Write(34, 10, mix, 4));
    ASSERT_TRUE(PushUntil(34, 10, [&] { return sumText->text.size() == 4 && sumText->text[3] == 'C'; }));
    EXPECT_EQ(sumText->text, QString::fromLatin1("A\0BC", 4));
    EXPECT_EQ(sumLabel->text(), "A");

    ASSERT_TRUE(dev->Objects().SetInts(8, 2, {-35}));
    ASSERT_TRUE(PushUntil(8, 2, [&] { return headroom->text() == "-35"; }));
    Quiet();
    EXPECT_TRUE(Writes().empty()) << "pushed values are not written back";
}

TEST_F(CTextObjsEmuTest, AValueSetOnAStaticOrTextObjectReachesTheDevicesElement)
{
    auto* mix = Find<CTextObj<char>>(screen, "mix text");
    auto* headroom = Find<CStaticObj<int>>(screen, "headroom label");
    ASSERT_TRUE(mix && headroom);
    const std::uint8_t start[4] = {'A', 0, 'B', 'C'};
    ASSERT_TRUE(dev->Objects().Write(34, 10, start, 4));
    ASSERT_TRUE(PushUntil(34, 10, [&] { return mix->text.size() == 4 && mix->text[3] == 'C'; }));
    dev->Record().Clear();

    mix->SetValue('Z'); // its element is the third byte
    headroom->SetValue(150);
    const auto w = WaitWrites(2);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(DeviceBytes(34, 10), (std::vector<std::uint8_t>{'A', 0, 'Z', 'C'})) << "only the third byte changes";
    EXPECT_EQ(dev->Objects().GetInts(8, 2), std::vector<int>{150});
    EXPECT_EQ(headroom->text(), "150");
}

TEST_F(CValueTableCtrlObEmuTest, EveryPushedElementShowsInItsRowAndTheTableNeverWrites)
{
    auto* record = Find<CValueTableCtrlOb<int>>(screen, "mode record");
    auto* view = Find<CValueTableCtrlOb<int>>(screen, "view params");
    ASSERT_TRUE(record && view);
    ASSERT_EQ(record->rowCount(), 6);
    EXPECT_EQ(record->CellText(4, 1), "1") << "the record's initial contents";

    const std::vector<int> values = {7, -3, 0, 250000, 12, -1};
    ASSERT_TRUE(dev->Objects().SetInts(7, 23, values));
    ASSERT_TRUE(PushUntil(7, 23, [&] { return record->CellText(3, 1) == "250000"; }));
    ASSERT_EQ(record->rowCount(), 6);
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(record->CellText(r, 0), QString::number(r + 1));
        EXPECT_EQ(record->CellText(r, 1), QString::number(values[size_t(r)])) << "row " << r;
    }

    ASSERT_TRUE(dev->Objects().SetInts(16, 1, {4, 3, 2, 1}));
    ASSERT_TRUE(PushUntil(16, 1, [&] { return view->CellText(0, 1) == "4"; }));
    EXPECT_EQ(view->CellText(3, 1), "1");
    view->SetValue(99); // a writeable object: the table still writes nothing
    Quiet();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(dev->Objects().GetInts(16, 1), (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(DisplayObjectsScreenEmuTest, OneScreenHoldsEveryDisplayClassShowingTheDevicesValues)
{
    auto* pages = Find<CTabControlObj<int>>(screen, "pages");
    auto* inner = Find<CTabControlObj<int>>(screen, "inner");
    auto* mode = Find<CNStateButtonObj<int>>(screen, "mode");
    auto* meter = Find<CStaticMeterObj<int>>(screen, "out meter");
    auto* history = Find<CTimeDiagramObj<int>>(screen, "peak history");
    auto* trace = Find<CUIPMeterObj<int>>(screen, "peak trace");
    ASSERT_TRUE(pages && inner && mode && meter && history && trace);
    ASSERT_NE(Find<CTransparentButtonObj<int>>(screen, "glass"), nullptr);
    ASSERT_NE(Find<CValueTableCtrlOb<int>>(screen, "mode record"), nullptr);
    ASSERT_NE(Find<CTextObj<char>>(screen, "model text"), nullptr);
    ASSERT_NE(Find<CStaticObj<char>>(screen, "low model"), nullptr);
    EXPECT_EQ(pages->GetCount(), 3);
    EXPECT_EQ(inner->GetCount(), 2);

    ASSERT_TRUE(dev->Objects().SetInts(8, 43, {2}));
    ASSERT_TRUE(PushUntil(8, 43, [&] { return mode->button->GetText() == "Auto"; }));
    ASSERT_TRUE(dev->Objects().SetInts(8, 12, {60}));
    ASSERT_TRUE(PushUntil(8, 12, [&] { return meter->GetValue() == 60; }));
    // A running strip: a wave of levels, one per 100 ms period.
    for (int i = 0; i < 120; ++i) {
        const int level = (i % 10 < 5 ? -800 + 200 * (i % 10) : 200 - 200 * (i % 10 - 5)) + 7 * (i % 3);
        ASSERT_TRUE(dev->Objects().SetInts(8, 10, {level}));
        ASSERT_TRUE(PushUntil(8, 10, [&] { return trace->GetValue() == level; }));
        pump.AdvanceTime(100);
    }
    EXPECT_GE(Samples(*history).size(), 120u);
    EXPECT_GE(Samples(*trace).size(), 120u);
    Quiet();
    EXPECT_TRUE(Writes().empty()) << "showing values writes nothing";

    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        const std::uint8_t mix[4] = {'L', 'R', 0, 'M'};
        ASSERT_TRUE(dev->Objects().Write(34, 10, mix, 4));
        ASSERT_TRUE(PushUntil(34, 10, [&] { return Find<CStaticObj<char>>(screen, "mix label")->text() == "LR"; }));
        ASSERT_TRUE(dev->Objects().SetInts(8, 42, {1}));
        ASSERT_TRUE(PushUntil(8, 42, [&] { return pages->GetCursor() == 0; }));
        ASSERT_TRUE(dev->Objects().SetText(9, 8, "Stage Left"));
        ASSERT_TRUE(
            PushUntil(9, 8, [&] { return Find<CStaticObj<char>>(screen, "name label")->text() == "Stage Left"; }));
        screen.setWindowTitle("Display objects on an emulated device");
        screen.show();
        QTest::qWait(200);
        screen.grab().save(QString::fromUtf8(dir) + "/display-objects-emu.png");
    }
}
