// The registry of device handlers: ids, order, lookups, the address snapshot
// that discovery reads, the notify requests, and the fan-out operations.

#include "SystemFixture.h"
#include "devices/CVorn44DeviceHandler.h"
#include "devices/PELKA_TRUXDeviceHandler.h"
#include "devices/VORN3FARSKDeviceHandler.h"
#include "model/DispatchFlags.h"
#include "system/SystemIds.h"

#include <thread>

namespace {

// Records the devices whose notify signal object (60000, 255) changed, in order.
class NotifySpy : public CDispatchObject0, public CDispatchObject<int> {
public:
    NotifySpy() : CDispatchObject<int>(this) {}
    ~NotifySpy() override { StopDispatch(); }
    void OnDispatch(uint32_t devId, ObjectT<int>&, uint32_t) override { seen.push_back(static_cast<int>(devId)); }
    std::vector<int> seen;
};

// The handler class of a handler, most derived first.
std::string ClassOf(CDeviceHandler* h)
{
    if (dynamic_cast<PELKA_TRUXDeviceHandler*>(h))
        return "PELKA_TRUXDeviceHandler";
    if (dynamic_cast<VORN3FARSKDeviceHandler*>(h))
        return "VORN3FARSKDeviceHandler";
    if (dynamic_cast<CVorn44DeviceHandler*>(h))
        return "CVorn44DeviceHandler";
    if (dynamic_cast<CVorn24DeviceHandler*>(h))
        return "CVorn24DeviceHandler";
    return "?";
}

} // namespace

TEST_F(SystemTest, DevicesGetFreshIdsFromTheSharedCounterAndKeepTheirOrder)
{
    const int a = AddVirtual(112);
    const int b = AddVirtual(120);
    const int c = AddVirtual(112);
    ASSERT_GT(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // Groups draw from the same counter: the next id is beyond every device's.
    EXPECT_GT(NewSystemId(), c);
    EXPECT_EQ(sys.GetDeviceIds(), (std::vector<int>{a, b, c}));
    for (int id : {a, b, c}) {
        ASSERT_NE(sys.FindDevice(id), nullptr);
        EXPECT_EQ(sys.FindDevice(id)->GetDevId(), id);
        // The device's own list is filed under its id, apart from the template.
        EXPECT_NE(sys.GetDispatcher().GetObjectList(static_cast<uint32_t>(id)), nullptr);
    }
    EXPECT_EQ(sys.FindDevice(-1), nullptr);
    EXPECT_EQ(sys.FindDevice(0), nullptr);

    sys.GUI_RemoveDevice(b, true);
    EXPECT_EQ(sys.FindDevice(b), nullptr);
    EXPECT_EQ(sys.GetDispatcher().GetObjectList(static_cast<uint32_t>(b)), nullptr);
    EXPECT_EQ(sys.GetDeviceIds(), (std::vector<int>{a, c}));
    // A later device never takes the removed id.
    EXPECT_NE(AddVirtual(112), b);
}

TEST_F(SystemTest, TheDeviceTypeChoosesTheHandlerClass)
{
    struct Case {
        int type;
        const char* cls; // null: refused
    } cases[] = {
        {99, "VORN3FARSKDeviceHandler"},
        {106, "VORN3FARSKDeviceHandler"},
        {112, "CVorn24DeviceHandler"},
        {114, "CVorn24DeviceHandler"},
        {118, "CVorn24DeviceHandler"},
        {126, "CVorn24DeviceHandler"},
        {120, "CVorn44DeviceHandler"},
        {121, "CVorn44DeviceHandler"},
        {125, "PELKA_TRUXDeviceHandler"},
        {98, nullptr},
        {113, nullptr},
        {127, nullptr},
    };
    for (int type : {98, 113, 127})
        AddTemplate(type, 112);
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int before = sys.GetDeviceCount();
        const int idBefore = NewSystemId();
        const int id = AddVirtual(c.type);
        if (!c.cls) {
            EXPECT_EQ(id, -1);
            EXPECT_EQ(sys.GetDeviceCount(), before);
            EXPECT_TRUE(log.Has("Orvilla3::GUI_AddDevice: ERROR not supported Type=" + std::to_string(c.type)));
            // No list was made for it: no id was drawn.
            EXPECT_EQ(NewSystemId(), idBefore + 1);
            continue;
        }
        ASSERT_GT(id, 0);
        EXPECT_EQ(ClassOf(sys.FindDevice(id)), c.cls);
    }
}

TEST_F(SystemTest, ATypeWithoutObjectListIsRefused)
{
    LogCapture log;
    const int before = sys.GetDeviceCount();
    EXPECT_EQ(AddVirtual(100), -1);
    EXPECT_EQ(sys.GetDeviceCount(), before);
    EXPECT_TRUE(log.Has("Orvilla3::GUI_AddDevice: Could not find the objectlist for device type 100"));
    EXPECT_EQ(registry.GetCurrentSerial(), 0u);
}

TEST_F(SystemTest, DevicesWithoutNameAreNamedByTheRule)
{
    const int d0 = AddVirtual(112);
    EXPECT_EQ(sys.FindDevice(d0)->GetInfo().UserName, "DEVICE0");
    // A name the user chose is kept, and counted as taken.
    const int named = AddVirtual(112, "DEVICE1");
    EXPECT_EQ(sys.FindDevice(named)->GetInfo().UserName, "DEVICE1");
    const int d2 = AddVirtual(120);
    EXPECT_EQ(sys.FindDevice(d2)->GetInfo().UserName, "DEVICE2");
    // A real device is named after its connection.
    const int real = AddReal(112, 5);
    EXPECT_EQ(sys.FindDevice(real)->GetInfo().UserName, "ETHER:127.0.0.5");
    // The default name of the user settings.
    sys.SetDefaultDeviceName("STAGE");
    EXPECT_EQ(sys.FindDevice(AddVirtual(112))->GetInfo().UserName, "STAGE0");
    // The name reaches the device's name object and its page.
    const int page = panes.PageIndex(d2);
    ASSERT_GE(page, 0);
    EXPECT_EQ(panes.pages[static_cast<size_t>(page)].second, "DEVICE2");

    // Every name taken: "empty", with the line.
    LogCapture log;
    sys.namesExhausted = true;
    const int e = AddVirtual(112);
    EXPECT_EQ(sys.FindDevice(e)->GetInfo().UserName, "empty");
    EXPECT_TRUE(log.Has("Orvilla3::GUI_AddDevice: NAME ERROR"));
}

TEST_F(SystemTest, AUnitOfAChainGetsNoViewsUnlessAtDebugAndManufacturerLevel)
{
    const int pagesBefore = static_cast<int>(panes.pages.size());
    const int unit = AddReal(112, 9, "", 2);
    ASSERT_GT(unit, 0);
    CDeviceHandler& h = *sys.FindDevice(unit);
    EXPECT_EQ(h.GetInfo().UserName, "ETHER:127.0.0.9");
    EXPECT_TRUE(h.IsRealDevice());
    EXPECT_EQ(h.GetFlags() & CDeviceHandler::FLAG_SYSTEM_MEMBER, 0u);
    EXPECT_EQ(static_cast<int>(panes.pages.size()), pagesBefore);
    EXPECT_TRUE(panes.meters.empty());
    EXPECT_TRUE(panes.nodes.empty());
    EXPECT_TRUE(screens.built.empty());
    EXPECT_EQ(registry.GetCurrentSerial(), 0u);

    access.debug = true;
    access.manufacturer = true;
    const int shown = AddReal(112, 10, "", 2);
    EXPECT_GE(panes.PageIndex(shown), 0);
    EXPECT_EQ(panes.meters, std::vector<int>{shown});
    EXPECT_TRUE(panes.HasNode(shown));
}

TEST_F(SystemTest, TheScreensSeeTheDeviceSerialWhileTheyAreBuilt)
{
    DeviceInfo info;
    info.Type = 112;
    info.Serial = 4711;
    info.Con.SetEthernet({127, 0, 0, 20});
    ASSERT_EQ(sys.GUI_AddDevice(info, false), 0);
    ASSERT_EQ(screens.serialsSeen.size(), 2u);
    EXPECT_EQ(screens.serialsSeen[0], 4711u);
    EXPECT_EQ(screens.serialsSeen[1], 4711u);
    EXPECT_EQ(registry.GetCurrentSerial(), 0u);
    EXPECT_EQ(screens.built, (std::vector<std::pair<int, int>>{{info.DevId, 0}, {info.DevId, 1}}));
    EXPECT_EQ(screens.zooms, (std::vector<std::pair<int, double>>{{info.DevId, 1.0}}));
}

TEST_F(SystemTest, AddressLookupsFindOnlyRealDevicesWithTheSameConnection)
{
    // A virtual device that carries the same connection as the real one.
    DeviceInfo virt;
    virt.Type = 112;
    virt.Con.SetEthernet({127, 0, 0, 7});
    ASSERT_EQ(sys.GUI_AddDevice(virt, true), 0);
    DeviceInfo out;
    ConnString con;
    con.SetEthernet({127, 0, 0, 7});
    EXPECT_EQ(sys.FindDeviceByAddress(con, out), -1);
    EXPECT_EQ(sys.FindDeviceByAddress("ETHER:127.0.0.7"), nullptr);

    const int real = AddReal(120, 7);
    EXPECT_EQ(sys.FindDeviceByAddress(con, out), 0);
    EXPECT_EQ(out.DevId, real);
    EXPECT_EQ(sys.FindDeviceByAddress("ETHER:127.0.0.7"), sys.FindDevice(real));

    // "Con not set" finds nothing, though a virtual device has no connection.
    AddVirtual(112);
    EXPECT_EQ(sys.FindDeviceByAddress(ConnString(), out), -1);
    EXPECT_EQ(sys.FindDeviceByAddress("Con not set"), nullptr);

    EXPECT_EQ(sys.GetDeviceInfo(real, out), 0);
    EXPECT_EQ(out.Type, 120);
    out.Type = 1;
    EXPECT_EQ(sys.GetDeviceInfo(123456789, out), -1);
    EXPECT_EQ(out.Type, 1);
}

TEST_F(SystemTest, AddressCheckOfDiscoveryReadsTheSnapshot)
{
    DeviceInfo virt;
    virt.Type = 112;
    virt.Con.SetEthernet({127, 0, 0, 8});
    ASSERT_EQ(sys.GUI_AddDevice(virt, true), 0);
    AddVirtual(112); // no address at all
    const int real = AddReal(112, 7);

    struct Case {
        const char* ip;
        bool realOnly;
        bool expected;
    } cases[] = {
        {"127.0.0.7", true, true},     {"127.0.0.7", false, true},  {"127.0.0.8", false, true},
        {"127.0.0.8", true, false},    {"127.0.0.9", false, false}, {"0.0.0.0", false, false},
        {"abc", false, false},         {"127.0.0", false, false},   {"", false, false},
        {"127.0.0.256", false, false},
    };
    // Discovery asks from its own thread.
    std::vector<bool> answers;
    std::thread t([&] {
        for (const Case& c : cases)
            answers.push_back(sys.IsDeviceIp(c.ip, c.realOnly));
    });
    t.join();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(answers[i], cases[i].expected) << cases[i].ip << " " << cases[i].realOnly;

    sys.GUI_RemoveDevice(real, true);
    EXPECT_FALSE(sys.IsDeviceIp("127.0.0.7", false));
}

TEST_F(SystemTest, AnEditedAddressIsTheOneDiscoveryIsAnsweredWith)
{
    DeviceInfo virt;
    virt.Type = 112;
    virt.Con.SetEthernet({127, 0, 0, 8});
    ASSERT_EQ(sys.GUI_AddDevice(virt, true), 0);
    const int noAddress = AddVirtual(112);
    ASSERT_TRUE(sys.IsDeviceIp("127.0.0.8", false));

    // The edit dialogs change a device's connection through its handler.
    ConnString moved;
    moved.SetEthernet({127, 0, 0, 9});
    sys.FindDevice(virt.DevId)->SetConnection(moved);
    ConnString first;
    first.SetEthernet({127, 0, 0, 10});
    sys.FindDevice(noAddress)->SetConnection(first);

    bool oldAddress = true, newAddress = false, firstAddress = false;
    std::thread t([&] {
        oldAddress = sys.IsDeviceIp("127.0.0.8", false);
        newAddress = sys.IsDeviceIp("127.0.0.9", false);
        firstAddress = sys.IsDeviceIp("127.0.0.10", false);
    });
    t.join();
    EXPECT_FALSE(oldAddress);
    EXPECT_TRUE(newAddress);
    EXPECT_TRUE(firstAddress);
    EXPECT_FALSE(sys.IsDeviceIp("127.0.0.9", true)) << "a virtual device stays virtual";
}

TEST_F(SystemTest, RecordListsFilterByViewItemAndAppend)
{
    const int virtIn = AddVirtual(112);
    const int virtOut = AddVirtual(112);
    const int realIn = AddReal(112, 30);
    const int realOut = AddReal(120, 31);
    viewItems.items = {virtIn, realIn};

    std::vector<DeviceInfo> list(1);
    EXPECT_EQ(sys.GetVirtualDeviceInfos(list, false), 2);
    EXPECT_EQ(list[1].DevId, virtIn);
    list.clear();
    EXPECT_EQ(sys.GetVirtualDeviceInfos(list, true), 1);
    EXPECT_EQ(list[0].DevId, realOut);
    (void)virtOut;
}

TEST_F(SystemTest, SpeakerAssignmentsAndChangesAreAnsweredPerDevice)
{
    const int noTable = AddVirtual(112); // keeps no speaker table
    const int withTable = AddVirtual(114);
    for (int id : {noTable, withTable}) {
        const uint32_t k = ObjectKey::Make(5, 15);
        sys.GetDispatcher().SetValue<int>(static_cast<uint32_t>(id), &k, std::vector<int>{3}, DF_FORCE | DF_STORE_ONLY,
                                          nullptr);
    }
    EXPECT_FALSE(sys.HasAssignedSpeaker(noTable));
    EXPECT_TRUE(sys.HasAssignedSpeaker(withTable));
    EXPECT_FALSE(sys.HasAssignedSpeaker(-1));

    // A user change of a speaker parameter of output 1 counts on that output.
    EXPECT_FALSE(sys.HasSpeakerChanges(withTable));
    EXPECT_TRUE(sys.GetSpeakerChangedDevices().empty());
    const ObjectList* list = sys.GetDispatcher().GetObjectList(static_cast<uint32_t>(withTable));
    ASSERT_NE(list, nullptr);
    uint32_t speakerKey = 0;
    for (int i = 0; i < list->GetCount() && !speakerKey; ++i)
        if (((*list)[i].GetFlagWord() & 0x400) && (*list)[i].ch == 1 &&
            dynamic_cast<const ObjectT<int>*>(&(*list)[i]) && (*list)[i].IsWriteable())
            speakerKey = list->GetKey(i);
    ASSERT_NE(speakerKey, 0u) << "no writeable speaker parameter of output 1";
    std::vector<int> v;
    ASSERT_TRUE(sys.GetDispatcher().GetValues<int>(static_cast<uint32_t>(withTable), speakerKey, v));
    v[0] += 1;
    sys.GetDispatcher().SetValue<int>(static_cast<uint32_t>(withTable), &speakerKey, v, 0, nullptr);
    EXPECT_TRUE(sys.HasSpeakerChanges(withTable));
    EXPECT_FALSE(sys.HasSpeakerChanges(noTable));
    EXPECT_EQ(sys.GetSpeakerChangedDevices(), std::vector<int>{withTable});
    sys.FindDevice(withTable)->ResetSpeakerChangeCount(1);
    EXPECT_FALSE(sys.HasSpeakerChanges(withTable));
}

TEST_F(SystemTest, MuteAllReachesEveryDevice)
{
    const int a = AddVirtual(112);
    const int b = AddVirtual(120);
    sys.SetMuteAll(true);
    EXPECT_EQ(IntOf(a, 22, 10), 1);
    EXPECT_EQ(IntOf(b, 22, 10), 1);
    sys.SetMuteAll(false);
    EXPECT_EQ(IntOf(a, 22, 10), 0);
    EXPECT_EQ(IntOf(b, 22, 11), 0);
}

class NotifyTest : public SystemTest {
protected:
    // A real device whose scan read the MAC address 00:1a:2b:3c:4d:<last>.
    int AddWithMac(int last)
    {
        DeviceInfo info;
        info.Type = 112;
        info.Con.SetEthernet({127, 0, 0, last});
        info.Con.bytes = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, static_cast<uint8_t>(last)};
        EXPECT_EQ(sys.GUI_AddDevice(info, false), 0);
        spy.AddSubscription(static_cast<uint32_t>(info.DevId), ObjectKey::Make(60000, 255));
        return info.DevId;
    }
    void SetUp() override
    {
        SystemTest::SetUp();
        spy.SetDispatcher(&sys.GetDispatcher());
    }
    void TearDown() override
    {
        spy.StopDispatch();
        SystemTest::TearDown();
    }
    NotifySpy spy;
};

TEST_F(NotifyTest, RequestsOfHalfASecondAreDeliveredTogetherInArrivalOrder)
{
    const int a = AddWithMac(0x41);
    const int b = AddWithMac(0x42);
    spy.RegisterAll();
    EXPECT_TRUE(sys.AddNotifyMac("001a2b3c4d42"));
    EXPECT_TRUE(sys.AddNotifyMac("001a2b3c4d4"));   // 11 characters
    EXPECT_TRUE(sys.AddNotifyMac("001a2b3c4d410")); // 13 characters
    // Discovery's thread adds the third.
    std::thread t([&] { EXPECT_TRUE(sys.AddNotifyMac("001a2b3c4d41")); });
    t.join();
    pump.RunPending();
    pump.AdvanceTime(DeviceSystem::NOTIFY_DELAY_MS - 1);
    EXPECT_TRUE(spy.seen.empty());
    pump.AdvanceTime(1);
    EXPECT_EQ(spy.seen, (std::vector<int>{b, a}));
    EXPECT_EQ(sys.FindDevice(a)->GetNotifyCountdown(), 2000);

    // A later request arms a delivery of its own.
    spy.seen.clear();
    sys.AddNotifyMac("001A2B3C4D41");
    pump.AdvanceTime(DeviceSystem::NOTIFY_DELAY_MS);
    EXPECT_EQ(spy.seen, std::vector<int>{a});
}

TEST_F(NotifyTest, RequestsAreDroppedWhileNotificationsAreOffAndTheQueueIsCapped)
{
    const int a = AddWithMac(0x41);
    spy.RegisterAll();
    sys.SetTreeUpdates(false);
    EXPECT_TRUE(sys.IsRemoveAllRunning());
    sys.AddNotifyMac("001a2b3c4d41");
    pump.AdvanceTime(DeviceSystem::NOTIFY_DELAY_MS);
    EXPECT_TRUE(spy.seen.empty());
    // What was dropped is not delivered later.
    sys.SetTreeUpdates(true);
    pump.AdvanceTime(DeviceSystem::NOTIFY_DELAY_MS * 4);
    EXPECT_TRUE(spy.seen.empty());

    for (size_t i = 0; i < DeviceSystem::MAX_NOTIFY_MACS; ++i)
        EXPECT_TRUE(sys.AddNotifyMac("001a2b3c4d41"));
    EXPECT_FALSE(sys.AddNotifyMac("001a2b3c4d41"));
    pump.AdvanceTime(DeviceSystem::NOTIFY_DELAY_MS);
    EXPECT_EQ(spy.seen.size(), DeviceSystem::MAX_NOTIFY_MACS);
    EXPECT_EQ(spy.seen.front(), a);
}

TEST_F(SystemTest, GuiOperationsOffTheGuiThreadAreRepostedOrLogged)
{
    const int a = AddVirtual(112);
    const int b = AddVirtual(112);
    ASSERT_EQ(sys.GetSelectedDevice(), b);
    LogCapture log;
    std::thread t([&] {
        sys.GUI_SelectDevice(a, false);
        sys.GUI_RemoveDevice(b, true);
        sys.DeviceInit();
    });
    t.join();
    // Re-posted: nothing happened yet.
    EXPECT_EQ(sys.GetSelectedDevice(), b);
    EXPECT_NE(sys.FindDevice(b), nullptr);
    // Checked only: logged, and done all the same.
    EXPECT_TRUE(log.Has("CheckMainThread: ERROR not main Thread in Function=Orvilla3::DeviceInit"));
    EXPECT_FALSE(log.Has("CheckMainThread: ERROR not main Thread in Function=Orvilla3::GUI_SelectDevice"));
    pump.RunPending();
    EXPECT_EQ(sys.GetSelectedDevice(), a);
    EXPECT_EQ(sys.FindDevice(b), nullptr);
}

TEST_F(SystemTest, AGroupValueChangeReachesEveryDeviceOrTheOneNamed)
{
    const int a = AddVirtual(112);
    const int b = AddVirtual(120);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    DUID id;
    ChangeGroupValueHelper change;
    EXPECT_EQ(sys.ChangeGroupValueOnDevices(id, change, -1), 2);
    EXPECT_EQ(sys.ChangeGroupValueOnDevices(id, change, b), 1);
    // No device has that id: nothing is reached.
    EXPECT_EQ(sys.ChangeGroupValueOnDevices(id, change, b + 1000), 0);
    // The device families apply no group value from the view.
    EXPECT_EQ(sys.FindDevice(a)->ChangeGroupValue(id, change), -1);
}

TEST_F(SystemTest, IsNameUsedByDeviceAnswersWhetherAnotherDeviceBearsTheName)
{
    const int a = AddVirtual(112, "Stage");
    const int b = AddVirtual(114, "Tower");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    struct Case {
        std::string name;
        int devId;
        bool used;
    } cases[] = {
        {"Stage", -1, true},  // borne by a
        {"Stage", b, true},   // borne by a device other than b
        {"Stage", a, false},  // only by a itself
        {"Tower", a, true},
        {"Free", -1, false},
        {"stage", -1, false}, // names are compared exactly
        {"", -1, false},      // no device bears the empty name
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys.IsNameUsedByDevice(c.name, c.devId), c.used) << "'" << c.name << "' for " << c.devId;
}
