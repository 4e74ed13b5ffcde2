// Two column line arrays chained at neighbouring addresses in the running
// program: the first unit links the second whichever of them joins the
// system first, hears that the second follows it, and takes it along when
// the user disconnects and reconnects the chain from the first unit's tile.
#include "MenuDriving.h"
#include "ScreenHelpers.h"

#include "devices/PELKA_TRUXDeviceHandler.h"
#include "devices/ui/DeviceCtrl.h"
#include "model/InternalObjects.h"

namespace program {
namespace {

using ColumnChainTest = ProgramTest;

constexpr const char* kHead = "127.1.84.2";
constexpr const char* kSecond = "127.1.84.3";

const PELKA_TRUXDeviceHandler* ColumnAt(Orvilla3& w, const std::string& address)
{
    return dynamic_cast<const PELKA_TRUXDeviceHandler*>(DeviceAt(w, address));
}

// Picks the entry of the unit's tile menu, as the user does.
void ChooseOnTile(Orvilla3& w, int devId, const std::string& entry)
{
    DeviceCtrl* tile = w.GetDevicePanes()->TileOf(devId);
    ASSERT_NE(tile, nullptr);
    ChooseFromPopup([tile] { RightClick(*tile); }, EntryNamed(entry));
}

TEST_F(ColumnChainTest, TheFirstUnitLinksTheSecondAndTakesItAlongWhicheverJoinsFirst)
{
    struct Case {
        const char* name;
        const char* first; // the unit the user's first scan adds
        const char* then;
    } cases[] = {
        {"first unit joins first", kHead, kSecond},
        {"second unit joins first", kSecond, kHead},
    };
    ASSERT_TRUE(StartDevices({{kHead, 125}, {kSecond, 125}}));
    // The units report their places in the chain: the first with one follower.
    devices[0]->Objects().SetInts(15, 1, {1});
    devices[0]->Objects().SetInts(15, 2, {1});
    devices[1]->Objects().SetInts(15, 1, {2});
    devices[1]->Objects().SetInts(15, 2, {0});
    const std::vector<std::string> all = addresses;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = RunProgram([&](Orvilla3& w) {
            // Two scans of one address each; each waits for its own unit.
            addresses = {c.first};
            ASSERT_TRUE(ConnectDevices(w, c.first, c.first));
            addresses = all;
            ASSERT_TRUE(ConnectDevices(w, c.then, c.then));

            const PELKA_TRUXDeviceHandler* head = ColumnAt(w, kHead);
            const PELKA_TRUXDeviceHandler* second = ColumnAt(w, kSecond);
            ASSERT_NE(head, nullptr);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(head->GetLinkedUnit(), second->GetDevId());
            EXPECT_EQ(second->GetLinkedUnit(), -1) << "only the first unit leads the chain";
            EXPECT_EQ(second->GetCompanionDevice(), head->GetDevId());
            // The second unit, once read, tells the first that it follows it.
            int extraUnit = 0;
            EXPECT_TRUE(WaitUntil([&] {
                extraUnit = 0;
                head->GetObjectValueI32(InternalObject::CLASS, InternalObject::COMPANION, extraUnit);
                return extraUnit == 1;
            })) << "the first unit's extra-unit signal is "
                << extraUnit;

            // Disconnecting the first unit disconnects the chain.
            ChooseOnTile(w, head->GetDevId(), "Disconnect");
            EXPECT_TRUE(WaitUntil([&] {
                return !IsOnlineAt(w, kHead) && !IsOnlineAt(w, kSecond) && devices[1]->ConnectionCount() == 0;
            })) << "second unit online: "
                << IsOnlineAt(w, kSecond) << ", its connections: " << devices[1]->ConnectionCount();

            // Reconnecting it brings both back.
            ChooseOnTile(w, head->GetDevId(), "Reconnect");
            EXPECT_TRUE(WaitUntil([&] { return IsOnlineAt(w, kHead) && IsOnlineAt(w, kSecond); }))
                << "first unit online: " << IsOnlineAt(w, kHead) << ", second: " << IsOnlineAt(w, kSecond);
        });
        EXPECT_EQ(result, 0);
    }
}

TEST_F(ColumnChainTest, ColumnsThatAreNotAChainStayUnlinked)
{
    ASSERT_TRUE(StartDevices({{"127.1.84.12", 125}, {"127.1.84.13", 125}, {"127.1.84.15", 125}}));
    // .12 leads a chain, but .13 is a single unit; .15 says it is a second
    // unit, but nothing leads at .14.
    devices[0]->Objects().SetInts(15, 1, {1});
    devices[0]->Objects().SetInts(15, 2, {1});
    devices[1]->Objects().SetInts(15, 1, {0});
    devices[2]->Objects().SetInts(15, 1, {2});
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        for (const std::string& a : addresses) {
            SCOPED_TRACE(a);
            const PELKA_TRUXDeviceHandler* h = ColumnAt(w, a);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->GetLinkedUnit(), -1);
            EXPECT_EQ(h->GetCompanionDevice(), 0);
        }
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
