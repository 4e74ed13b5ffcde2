// The automatic renamer on a device system with virtual devices, real ones
// added as a scan adds them, and emulated modules on loopback that receive
// the new names.

#include "library/AutoRenameC.h"
#include "../system/EmuSystemFixture.h"
#include "foundation/ASPPacket.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <map>

namespace autorename {

using emumodules::kType;

enum Kind { V, R };

struct Dev {
    Kind kind;
    std::string name;
};

class AutoRenameTest : public EmuSystemTest {
protected:
    // The devices of a case, in registry order; their ids.
    std::vector<int> Add(const std::vector<Dev>& devs)
    {
        std::vector<int> ids;
        int last = 10;
        for (const Dev& d : devs) {
            const int id = d.kind == V ? AddVirtual(kType, d.name) : AddReal(kType, ++last, d.name);
            EXPECT_GT(id, 0) << d.name;
            ids.push_back(id);
        }
        return ids;
    }
    std::vector<std::string> Names(const std::vector<int>& ids)
    {
        std::vector<std::string> out;
        for (int id : ids)
            out.push_back(sys.FindDevice(id) ? sys.FindDevice(id)->GetInfo().UserName : "<gone>");
        return out;
    }
    // The name object every handler keeps, as the renamer reads it.
    void SetNameObject(int devId, const std::string& text)
    {
        std::vector<char> block(16, '\0');
        std::copy(text.begin(), text.end(), block.begin());
        const std::uint32_t key = ObjectKey::Make(InternalObject::CLASS, InternalObject::NAME_COPY);
        sys.GetDispatcher().SetValue<char>(static_cast<std::uint32_t>(devId), &key, block, 0, nullptr);
    }

    std::string defaultName = "DEVICE";
    AutoRenameC renamer{sys, defaultName};
};

TEST_F(AutoRenameTest, ANameIsFreeUnlessAnotherDeviceOfAClashingKindBearsIt)
{
    const std::vector<int> ids = Add({{R, "AMP"}, {V, "AMP"}, {V, "AMP"}, {V, "SUB"}});
    const int real = ids[0], v1 = ids[1], sub = ids[3];
    struct Case {
        std::string name;
        int devId;
        bool ignore;
        bool free;
    };
    const std::vector<Case> cases = {
        {"AMP", 0, false, false},     // any device bearing it
        {"AMP", 0, true, false},      // also when kinds may share names
        {"AMP", real, false, false},  // two virtual devices bear it
        {"AMP", real, true, true},    // only virtual ones bear it
        {"AMP", v1, true, false},     // another virtual one bears it
        {"SUB", sub, false, true},    // a device never clashes with itself
        {"SUB", v1, false, false},    //
        {"amp", 0, false, true},      // compared exactly
        {"NEW", 0, false, true},      //
        {"", 0, false, false},        // an empty name is never free
        {"", sub, true, false},       //
        {"SUB", 987654, false, false} // an id no device has clashes with every bearer
    };
    for (const Case& c : cases) {
        renamer.GetSettings().ignore = c.ignore;
        EXPECT_EQ(renamer.IsNameUnique(c.name, c.devId), c.free)
            << "\"" << c.name << "\" for " << c.devId << " ignore " << c.ignore;
    }
}

TEST_F(AutoRenameTest, NamesAreReadFromTheNameObjectNotFromTheRecord)
{
    const std::vector<int> ids = Add({{V, "SUB"}, {V, "TOP"}});
    // The object says otherwise than the record: the object counts.
    SetNameObject(ids[0], "FILL");
    EXPECT_EQ(sys.FindDevice(ids[0])->GetInfo().UserName, "SUB");
    EXPECT_FALSE(renamer.IsNameUnique("FILL", 0));
    EXPECT_TRUE(renamer.IsNameUnique("SUB", 0));
    EXPECT_FALSE(renamer.IsNameUnique("TOP", 0));
}

TEST_F(AutoRenameTest, FreshNamesFollowTheDefaultNameSetting)
{
    std::string name = "kept";
    ASSERT_TRUE(renamer.MakeUniqueName(name));
    EXPECT_EQ(name, "DEVICE0");
    Add({{V, "DEVICE0"}, {R, "DEVICE1"}, {V, "DEVICE3"}});
    ASSERT_TRUE(renamer.MakeUniqueName(name));
    EXPECT_EQ(name, "DEVICE2");
    // The setting is read at each use.
    defaultName = "Stage";
    ASSERT_TRUE(renamer.MakeUniqueName(name));
    EXPECT_EQ(name, "Stage0");
}

TEST_F(AutoRenameTest, IndexedNamesKeepThePrefixAndStayWithinSixteenCharacters)
{
    struct Case {
        std::vector<std::string> others; // names other devices bear
        std::string name;                // the name the asking device bears
        std::string expected;
    };
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    std::vector<std::string> allTen;
    for (int k = 0; k < 10; ++k)
        allTen.push_back("ABCDEFGHIJKLMN#" + std::to_string(k));
    const std::vector<Case> cases = {
        {{"AMP"}, "AMP", "AMP#0"},
        {{"AMP", "AMP#0"}, "AMP", "AMP#1"},
        {{"SPEAKER#1"}, "SPEAKER#3", "SPEAKER#0"},       // a former index is replaced by the smallest free one
        {{"SPEAKER#0"}, "SPEAKER#3", "SPEAKER#1"},       //
        {{twenty}, twenty, "ABCDEFGHIJKLMN#0"},          // 14 characters + "#" + one digit
        {allTen, twenty, "ABCDEFGHIJKLM#0"},             // all ten taken: 13 + "#" + up to two digits
        {{}, "ABCDEFGHIJKLMNOPQ#5", "ABCDEFGHIJKLMN#0"}, // "#" past 14: the prefix is capped
        {{}, "#7", "#0"},                                // an empty prefix
        {{}, "", "#0"},                                  //
    };
    for (const Case& c : cases) {
        std::vector<Dev> devs;
        for (const std::string& n : c.others)
            devs.push_back({V, n});
        const std::vector<int> others = Add(devs);
        const int asker = AddVirtual(kType, "x");
        ASSERT_GT(asker, 0);
        // The asker's own name object holds its current name.
        SetNameObject(asker, c.name.substr(0, 16));
        std::string name = c.name;
        ASSERT_TRUE(renamer.MakeIndexedName(name, asker)) << c.name;
        EXPECT_EQ(name, c.expected) << c.name;
        EXPECT_LE(name.size(), 16u) << c.name;
        sys.DeleteAllDevices();
    }
}

TEST_F(AutoRenameTest, ARunRenamesEachLaterDeviceThatClashesWithinItsSettings)
{
    struct Case {
        const char* what;
        std::vector<Dev> devs;
        int mode;
        bool ignore;
        bool keep;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"keep indexes the later ones",
         {{V, "AMP"}, {V, "AMP"}, {V, "AMP"}},
         2,
         false,
         true,
         {"AMP", "AMP#0", "AMP#1"}},
        {"without keep they get fresh names",
         {{V, "AMP"}, {V, "AMP"}, {V, "AMP"}},
         2,
         false,
         false,
         {"AMP", "DEVICE0", "DEVICE1"}},
        {"ignore: a real and a virtual device share a name", {{R, "AMP"}, {V, "AMP"}}, 2, true, true, {"AMP", "AMP"}},
        {"ignore: two virtual devices do not",
         {{V, "AMP"}, {R, "AMP"}, {V, "AMP"}},
         2,
         true,
         true,
         {"AMP", "AMP", "AMP#0"}},
        {"without ignore kinds clash", {{R, "AMP"}, {V, "AMP"}}, 2, false, true, {"AMP", "AMP#0"}},
        {"real only: virtual devices take no part",
         {{V, "AMP"}, {R, "AMP"}, {V, "AMP"}, {R, "SUB"}},
         1,
         false,
         true,
         {"AMP", "AMP", "AMP", "SUB"}},
        {"real only: real devices clash",
         {{V, "AMP"}, {R, "AMP"}, {R, "AMP"}},
         1,
         false,
         true,
         {"AMP", "AMP", "AMP#0"}},
        {"virtual only: the real device keeps its name",
         {{R, "AMP"}, {V, "AMP"}, {V, "AMP"}},
         0,
         false,
         true,
         {"AMP", "AMP", "AMP#0"}},
        {"empty names get fresh names whatever keep says",
         {{V, "DEVICE0"}, {V, ""}, {R, ""}},
         2,
         false,
         true,
         {"DEVICE0", "DEVICE1", "DEVICE2"}},
        {"an index another device bears is passed over",
         {{V, "AMP"}, {V, "AMP"}, {V, "AMP#0"}},
         2,
         false,
         true,
         {"AMP", "AMP#1", "AMP#0"}},
    };
    for (const Case& c : cases) {
        const std::vector<int> ids = Add(c.devs);
        // An empty name is given when a device is added; cleared here to make the case.
        for (size_t i = 0; i < c.devs.size(); ++i)
            if (c.devs[i].name.empty())
                sys.SetDeviceName(ids[i], "");
        renamer.GetSettings() = {false, c.mode, c.ignore, c.keep};
        EXPECT_TRUE(renamer.AreDeviceNamesOk(false)) << c.what;
        EXPECT_EQ(Names(ids), c.expected) << c.what;
        int changed = 0;
        for (size_t i = 0; i < ids.size(); ++i)
            changed += c.devs[i].name != c.expected[i];
        EXPECT_EQ(renamer.GetLastChanges(), changed) << c.what;
        sys.DeleteAllDevices();
    }
}

TEST_F(AutoRenameTest, WithNoFreshNameLeftADeviceKeepsItsNameAndNoChangeIsCounted)
{
    // A short default name keeps the thousand devices small to read.
    std::vector<Dev> taken;
    for (int k = 0; k < AutoRenameC::FRESH_NAMES; ++k)
        taken.push_back({V, "D" + std::to_string(k)});
    defaultName = "D";
    const std::vector<int> clash = Add({{V, "AMP"}, {V, "AMP"}});
    Add(taken);
    std::string name = "kept";
    EXPECT_FALSE(renamer.MakeUniqueName(name));
    EXPECT_EQ(name, "kept");

    LogCapture log;
    renamer.GetSettings().keep = false;
    EXPECT_TRUE(renamer.AreDeviceNamesOk(false));
    EXPECT_EQ(Names(clash), (std::vector<std::string>{"AMP", "AMP"})) << "never an empty or a taken name";
    EXPECT_EQ(renamer.GetLastChanges(), 0);
    EXPECT_TRUE(log.Has("AutoRenameC::AreDeviceNamesOk: no free name for device " + std::to_string(clash[1]) +
                        ", it keeps AMP"));
}

TEST_F(AutoRenameTest, ACheckOnlyRunListsTheDevicesToRenameAndRenamesNone)
{
    const std::vector<int> ids = Add({{V, "AMP"}, {V, "SUB"}, {V, "AMP"}, {V, "AMP"}, {V, "TOP"}});
    sys.SetDeviceName(ids[4], "");
    EXPECT_FALSE(renamer.AreDeviceNamesOk(true));
    // The first of each clash, once, and the unnamed one.
    EXPECT_EQ(renamer.GetPendingDevids(), (std::vector<int>{ids[0], ids[2], ids[4]}));
    EXPECT_EQ(Names(ids), (std::vector<std::string>{"AMP", "SUB", "AMP", "AMP", ""}));

    ASSERT_TRUE(renamer.AreDeviceNamesOk(false));
    EXPECT_TRUE(renamer.AreDeviceNamesOk(true));
    EXPECT_TRUE(renamer.GetPendingDevids().empty());
}

TEST_F(AutoRenameTest, ExecuteRenamesOnlyAfterRenameAndKeepsTheChosenSettings)
{
    const std::vector<int> ids = Add({{V, "AMP"}, {V, "AMP"}});
    int shown = 0;
    bool answer = false;
    renamer.SetDialog([&](AutoRenameC::Settings& s) {
        ++shown;
        EXPECT_TRUE(s.keep) << "the settings of the last run are shown";
        s.keep = !answer;
        return answer;
    });
    renamer.Execute();
    EXPECT_EQ(Names(ids), (std::vector<std::string>{"AMP", "AMP"})) << "cancelled";
    EXPECT_TRUE(renamer.GetSettings().keep) << "a cancelled dialog changes no setting";
    answer = true;
    renamer.Execute();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(renamer.GetSettings().keep);
    EXPECT_EQ(Names(ids), (std::vector<std::string>{"AMP", "DEVICE0"}));
}

// ---- against emulated modules ----------------------------------------------

bool NameWritten(dspemu::EmuDevice& d, const std::string& name)
{
    for (const dspemu::RecordedEntry& e : d.Record().Snapshot())
        if (e.cls == 9 && e.obj == 8 && e.Command() == ASP_CMD_WRITE &&
            std::string(e.payload.begin(), e.payload.end()).find(name + '\0') != std::string::npos)
            return true;
    return false;
}

TEST_F(AutoRenameTest, NewNamesReachTheDevicesAsNameWrites)
{
    dspemu::EmuDevice* first = Emulate("127.1.75.2");
    dspemu::EmuDevice* second = Emulate("127.1.75.3");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(emu.Start());
    const int a = Connect(*first), b = Connect(*second);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const int v = AddVirtual(kType, "AMP");
    ASSERT_TRUE(sys.SetDeviceName(a, "AMP"));
    ASSERT_TRUE(sys.SetDeviceName(b, "AMP"));
    ASSERT_TRUE(WaitUntil([&] { return NameWritten(*first, "AMP") && NameWritten(*second, "AMP"); }));
    first->Record().Clear();
    second->Record().Clear();

    // Real only: the virtual device keeps its name and takes no part.
    renamer.GetSettings().mode = AutoRenameC::MODE_REAL_ONLY;
    ASSERT_TRUE(renamer.AreDeviceNamesOk(false));
    EXPECT_EQ(Names({a, b, v}), (std::vector<std::string>{"AMP", "AMP#0", "AMP"}));
    EXPECT_TRUE(WaitUntil([&] { return NameWritten(*second, "AMP#0"); }))
        << "the renamed device did not receive its new name";
    EXPECT_TRUE(WaitUntil([&] {
        const auto o = second->Objects().Get(9, 8);
        return o && std::string(o->bytes.begin(), o->bytes.end()).rfind(std::string("AMP#0") + '\0', 0) == 0;
    }));
    const std::vector<dspemu::RecordedEntry> es = first->Record().Snapshot();
    EXPECT_TRUE(std::none_of(es.begin(), es.end(), [](const dspemu::RecordedEntry& e) {
        return e.cls == 9 && e.obj == 8 && e.Command() == ASP_CMD_WRITE;
    })) << "the first device keeps its name";
}

} // namespace autorename
