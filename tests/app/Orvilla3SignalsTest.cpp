// The main window's reaction to the program's own signal objects: device
// and group selection, the FIR commands of a device, and what it ignores.

#include "app/MeterBridge.h"
#include "guiobjects/CTransparentButtonObj.h"
#include "system/ui/GroupTabBar.h"

#include "MainCommandsFixture.h"
#include "model/InternalObjects.h"

#include <thread>

namespace {

using Orvilla3SignalsTest = MainCommandsTest;

template <class T> ObjectT<T> Signal(std::uint16_t id, std::uint16_t sid, std::vector<T> values)
{
    ObjectT<T> o(id, sid);
    o.data = std::move(values);
    return o;
}

} // namespace

TEST_F(Orvilla3SignalsTest, SignalsSelectOrRunTheirFirCommandsAndEverythingElseIsIgnored)
{
    struct Case {
        std::uint32_t devId;
        std::uint16_t id, sid;
        std::vector<int> values;
        int selected; // -1: no selection
        std::vector<std::string> fir;
    } cases[] = {
        {0, 59999, 0, {7}, -1, {}},
        {0, 60000, 0, {}, -1, {}},
        {0, 60000, 0, {7}, 7, {}},
        {0, 60000, 0, {7, 8}, 7, {}},
        {0, 60000, 1, {7}, -1, {}},
        {5, 60000, 0, {7}, -1, {}},
        {0, InternalObject::CLASS, 0, {7}, -1, {}},
        {5, 61030, 10, {1}, -1, {"load 5 1 0"}},
        {5, 61030, 17, {1}, -1, {"load 5 1 7"}},
        {5, 61030, 18, {1}, -1, {}},
        {5, 61030, 30, {1}, -1, {"bypass 5 1 0"}},
        {5, 61030, 37, {1}, -1, {"bypass 5 1 7"}},
        {5, 61030, 38, {1}, -1, {}},
        {5, 61030, 110, {1}, -1, {"load 5 0 0"}},
        {5, 61030, 118, {1}, -1, {}},
        {5, 61030, 130, {1}, -1, {"bypass 5 0 0"}},
        {5, 61030, 137, {1}, -1, {"bypass 5 0 7"}},
        {5, 61030, 9, {1}, -1, {}},
        {0, 61030, 10, {1}, -1, {}},
        {5, 61031, 10, {1}, -1, {}},
    };
    for (const Case& c : cases) {
        main.System().GUI_SelectDevice(-1, 1);
        main.fir.clear();
        auto o = Signal<int>(c.id, c.sid, c.values);
        main.Signals().OnDispatch(c.devId, o, 0);
        const std::string what =
            std::to_string(c.devId) + " (" + std::to_string(c.id) + "," + std::to_string(c.sid) + ")";
        EXPECT_EQ(main.System().GetSelectedDevice(), c.selected) << what;
        EXPECT_EQ(main.fir, c.fir) << what;
    }
    // Text and float values never act, whatever their id.
    auto f = Signal<float>(60000, 0, {7.f});
    auto t = Signal<char>(60000, 0, {7});
    main.Signals().OnDispatch(0, f, 0);
    main.Signals().OnDispatch(0, t, 0);
    EXPECT_EQ(main.System().GetSelectedDevice(), -1);
    EXPECT_FALSE(main.firOffGui);
}

TEST_F(Orvilla3SignalsTest, GroupSignalSelectsTheGroupTab)
{
    OpenWindow();
    const int g1 = AddGroup("Front");
    const int g2 = AddGroup("Back");
    ASSERT_GT(g2, 0);
    main.System().GUI_SelectGroup(g1, false);
    auto o = Signal<int>(61000, 0, {g2});
    GroupTabBar* tabs = main.findChild<GroupTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetCurrentGroupTab(), g1);
    main.Signals().OnDispatch(0, o, 0);
    EXPECT_EQ(tabs->GetCurrentGroupTab(), g2);
    // Without an element, or from a device, the selection stays.
    main.System().GUI_SelectGroup(g1, false);
    auto none = Signal<int>(61000, 0, {});
    main.Signals().OnDispatch(0, none, 0);
    main.Signals().OnDispatch(3, o, 0);
    EXPECT_EQ(tabs->GetCurrentGroupTab(), g1);
}

TEST_F(Orvilla3SignalsTest, ASignalFromAnotherThreadIsActedOnOnTheGuiThread)
{
    auto select = Signal<int>(60000, 0, {11});
    auto fir = Signal<int>(61030, 137, {1});
    std::thread transport([&] {
        main.Signals().OnDispatch(0, select, 0);
        main.Signals().OnDispatch(6, fir, 0);
    });
    transport.join();
    // Nothing has happened on the transport thread.
    EXPECT_EQ(main.System().GetSelectedDevice(), -1);
    EXPECT_TRUE(main.fir.empty());
    ASSERT_TRUE(WaitUntil([&] { return main.System().GetSelectedDevice() == 11 && !main.fir.empty(); }));
    EXPECT_EQ(main.fir, std::vector<std::string>{"bypass 6 0 7"});
    EXPECT_FALSE(main.firOffGui);
}

TEST_F(Orvilla3SignalsTest, AClickAreaOfAScreenSelectsItsDevice)
{
    OpenWindow();
    const int v = AddShown("V1");
    ASSERT_GT(v, 0);
    CDispatchBase& d = main.System().GetDispatcher();
    d.AddDevice(0);
    CTransparentButtonObj<int> area;
    area.Init(static_cast<std::uint32_t>(v), CInit(0, 0, 0, "select", 60000, 0));
    area.SetDispatcher(&d);
    area.click();
    EXPECT_EQ(main.System().GetSelectedDevice(), v);
}
