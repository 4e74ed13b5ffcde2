// N-state buttons, transparent buttons and nested tab objects on a screen of
// the installation's own device type, its handler connected over loopback to
// an emulated device: a click, a press and a tab choice reach the device as
// their writes; pushed values show their state and page and are never
// written back; writes to the program's internal ids never reach the device.

#include "ImageSetFixture.h"
#include "ModuleScreenFixture.h"

#include "controls/NStateButton.h"
#include "guiobjects/CGroup.h"
#include "guiobjects/CNStateButtonObj.h"
#include "guiobjects/CTabControlObj.h"
#include "guiobjects/CTransparentButtonObj.h"
#include "model/InternalObjects.h"

#include <QHBoxLayout>
#include <QTest>

#include <cstdlib>

namespace {

// A control element; params are the children of its param element (the key among them).
std::string Item(const char* type, int id, int sid, const char* name, const std::string& params = "",
                 const std::string& children = "", int key = 0)
{
    const std::string all = params + (key ? "<key>" + std::to_string(key) + "</key>" : "");
    return std::string("<control type=\"") + type + "\" id=\"" + std::to_string(id) + "\" sid=\"" +
           std::to_string(sid) + "\" name=\"" + name + "\"><left a=\"10\" size=\"120\"/><top a=\"10\" size=\"30\"/>" +
           (all.empty() ? "" : "<param>" + all + "</param>") + children + "</control>";
}

std::string Screen()
{
    const std::string input =
        Item("GROUP", 0, 0, "Input", "",
             Item("NSTATEBUTTON", 8, 43, "mode", "<AddVal>0/Off/1/On/2/Auto/</AddVal><color1>0x3060c0</color1>"), 1);
    const std::string output = Item("GROUP", 0, 0, "Output", "",
                                    Item("TRANSBUTTON", 8, 22, "glass", "<IsButton/><SetValue>5</SetValue>") +
                                        Item("TRANSBUTTON", InternalObject::CLASS, InternalObject::PRESET_LIST,
                                             "internal", "<IsButton/><SetValue>2</SetValue>"),
                                    2);
    const std::string inner = Item("TAB", 8, 44, "Inner", "",
                                   Item("GROUP", 0, 0, "Low", "", "", 1) + Item("GROUP", 0, 0, "High", "", "", 2), 3);
    const std::string body = Item("TAB", 8, 42, "pages", "", input + output + inner);
    return Document(body);
}

class NStateTabGlassOnEmulator : public CopiedScreenOnEmulator {
protected:
    std::string ScreenDocument() override { return Screen(); }
    int ScreenWidth() const override { return 420; }
    int ScreenHeight() const override { return 240; }
    void SetUp() override
    {
        pictures.AddKnobsAndLogo();
        CopiedScreenOnEmulator::SetUp();
    }

    InstalledPictures pictures;

    void ClickTab(TabBarCtrl& t, int index)
    {
        QTest::mouseClick(&t.Bar(), Qt::LeftButton, {}, t.Bar().tabRect(index).center());
    }
    void Push(int cls, int obj, int v)
    {
        dev->Objects().SetInts(cls, obj, {v});
        dev->Push(cls, obj);
        ASSERT_TRUE(ModelHolds(cls, obj, v));
        Tick();
    }
    void Quiet() { EXPECT_TRUE(Drained()); }
};

using CTabControlObjEmuTest = NStateTabGlassOnEmulator;
using CNStateButtonObjEmuTest = NStateTabGlassOnEmulator;
using CTransparentButtonObjEmuTest = NStateTabGlassOnEmulator;

} // namespace

TEST_F(CTabControlObjEmuTest, ATabClickWritesThePagesKeyAndAPushedKeyRevealsTheNestedPage)
{
    auto* pages = Find<CTabControlObj<int>>(screen, "pages");
    auto* inner = Find<CTabControlObj<int>>(screen, "Inner");
    ASSERT_TRUE(pages && inner);
    ASSERT_EQ(pages->GetCount(), 3);
    EXPECT_EQ(pages->GetPageKey(2), QVariant(3));
    screen.show();
    ClickTab(*pages, 1);
    auto w = WaitWrites(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], (Write{8, 42, {2}}));
    EXPECT_EQ(dev->Objects().GetInts(8, 42), std::vector<int>{2});

    dev->Record().Clear();
    Push(8, 44, 2);
    EXPECT_EQ(inner->GetCursor(), 1);
    EXPECT_EQ(pages->GetCursor(), 2) << "the outer tab object shows the page holding the inner one";
    Push(8, 42, 1);
    EXPECT_EQ(pages->GetCursor(), 0);
    Quiet();
    EXPECT_TRUE(Writes().empty()) << "pushed keys are not written back";

    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        Push(8, 43, 1);
        screen.setWindowTitle("Tabs and an n-state button on an emulated device");
        screen.show();
        ReadyForShot(&screen);
        screen.grab().save(QString::fromUtf8(dir) + "/tab-nstate-emu.png");
        Push(8, 44, 2);
        ReadyForShot(&screen);
        screen.grab().save(QString::fromUtf8(dir) + "/tab-nested-emu.png");
    }
}

TEST_F(CNStateButtonObjEmuTest, AClickWritesTheNextStateAndAPushedValueShowsItsState)
{
    auto* mode = Find<CNStateButtonObj<int>>(screen, "mode");
    ASSERT_NE(mode, nullptr);
    Push(8, 43, 2);
    EXPECT_EQ(mode->button->GetText(), "Auto");
    screen.show();
    QTest::mouseClick(mode, Qt::LeftButton);
    const auto w = WaitWrites(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], (Write{8, 43, {0}})) << "from the last state to the first";
    EXPECT_EQ(mode->button->GetText(), "Off");
}

TEST_F(CTransparentButtonObjEmuTest, APressWritesItsValueAndInternalIdsNeverReachTheDevice)
{
    auto* glass = Find<CTransparentButtonObj<int>>(screen, "glass");
    auto* internal = Find<CTransparentButtonObj<int>>(screen, "internal");
    ASSERT_TRUE(glass && internal);
    QTest::mouseClick(glass, Qt::LeftButton);
    auto w = WaitWrites(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], (Write{8, 22, {5}}));

    dev->Record().Clear();
    QTest::mouseClick(internal, Qt::LeftButton);
    Quiet();
    EXPECT_TRUE(Writes().empty()) << "ids from 60000 up stay in the program";
}
