// The system file: its exact text, the checked load that keeps the running
// system on failure, the round trip, and the enciphered, atomically replaced
// file.

#include "GroupFixture.h"
#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/SecretSettings.h"
#include "system/SystemIds.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

const std::string kEditorXml = "<GUI-Objects>\r\n\t<view zoom=\"1\"/>\r\n</GUI-Objects>";

// The editor with the system file's side: its element, and what it was given
// to read.
struct FileEditor : FakeEditor {
    std::vector<std::string> read;
    std::string refusal;
    std::string ToXml() const override { return kEditorXml; }
    std::string StoreRefusal() const override { return refusal; }
    int ParseXML(const pugi::xml_node& gui) override
    {
        read.push_back(gui.name());
        return 0;
    }
};

// A 64-bit digest of a text too large to hold in the test.
std::string Fnv64(const std::string& text)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

class SystemFileTest : public GroupSystemTest {
protected:
    void SetUp() override
    {
        GroupSystemTest::SetUp();
        fileEditor.sys = &sys;
        sys.SetViewItems(&fileEditor);
        sys.SetManufacturerName("Maker");
        dir =
            std::filesystem::temp_directory_path() / ("veltano-sysfile-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        GroupSystemTest::TearDown();
    }
    int Placed(int devId)
    {
        fileEditor.items.insert(devId);
        return devId;
    }
    // The golden system: three virtual devices of which the second has no
    // editor item, a group without members and a group of two.
    void BuildGolden()
    {
        a = Placed(AddVirtual(114, "A&B \"1\" <x>"));
        hidden = AddVirtual(112, "Hidden");
        c = Placed(AddVirtual(112, "Side"));
        ASSERT_GT(a, 0);
        ASSERT_GT(hidden, 0);
        ASSERT_GT(c, 0);
        lone = AddGroup("Lone <&> group", 1102);
        ASSERT_GT(lone, 0);
        pair = AddGroup("Pair", 1103);
        ASSERT_GT(pair, 0);
        ASSERT_EQ(sys.AddDeviceToGroup(a, Record(pair), 0), 0);
        ASSERT_EQ(sys.AddDeviceToGroup(c, Record(pair), 0), 0);
    }
    std::vector<std::string> DeviceNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < sys.GetDeviceCount(); ++i)
            names.push_back(sys.GetDevice(i).GetInfo().UserName);
        return names;
    }
    std::vector<std::string> GroupNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < sys.GetGroupCount(); ++i)
            names.push_back(sys.GetGroup(i).GetInfo().UserName);
        return names;
    }

    FileEditor fileEditor;
    std::filesystem::path dir;
    int a = -1, hidden = -1, c = -1, lone = -1, pair = -1;
};

TEST_F(SystemFileTest, TheGoldenTextHasTheExactFrameOrderAndFilter)
{
    BuildGolden();
    const std::string text = sys.SaveSystemXML(true);
    const std::string expected = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n") +
                                 "<root>\r\n<devices>" + sys.FindDevice(a)->ExportSystem() +
                                 sys.FindDevice(hidden)->ExportSystem() + sys.FindDevice(c)->ExportSystem() +
                                 "</devices>\n<groups>" + sys.FindGroupHandler(lone)->ExportXML() +
                                 "</groups>\r\n</root>\n" + kEditorXml;
    EXPECT_EQ(text, expected);
    EXPECT_EQ(CountOf(text, "<device "), 3u) << "a device without an editor item is written too";
    EXPECT_EQ(CountOf(text, "DeviceName=\"Hidden\""), 1u);
    EXPECT_EQ(CountOf(text, "<group "), 1u) << "a group with members comes back from the devices' tables";
    EXPECT_NE(text.find("DeviceName=\"A&amp;B &quot;1&quot; &lt;x&gt;\""), std::string::npos);
    EXPECT_NE(text.find("name=\"Lone &lt;&amp;&gt; group\""), std::string::npos);
    EXPECT_LT(text.find("DeviceName=\"A&amp;B"), text.find("DeviceName=\"Side\"")) << "registry order";
    // Without groups the element is there, empty.
    EXPECT_NE(sys.SystemToXML(false).find("</devices>\n<groups></groups>\r\n</root>"), std::string::npos);
}

TEST_F(SystemFileTest, TheFileRoundTripIsByteIdenticalAndRebuildsTheGroupOfTwo)
{
    BuildGolden();
    SetInts(a, 6, 10, {0});
    // A stored voltage that its amplifier type would not give: kept as stored.
    SetInts(a, 8, 29, {10});
    SetInts(a, 8, 25, {900});
    const DUID pairUid = sys.FindGroupHandler(pair)->GetUid();
    ViewGroupValues values(pairUid, -125, 1, 40);
    access.debug = true;
    const auto first = dir / "first.dsy", second = dir / "second.dsy";
    std::string error;
    // The export command stores every device's parameters and group table
    // itself before it writes.
    ASSERT_TRUE(sys.ExportSystemFile(first, &error)) << error;
    EXPECT_TRUE(sys.status.empty()) << "virtual devices alone store nothing on a device: " << sys.status.front();
    ASSERT_EQ(sys.ImportSystemFile(first, false), 0);
    pump.RunPending();

    EXPECT_EQ(DeviceNames(), (std::vector<std::string>{"A&B \"1\" <x>", "Hidden", "Side"}));
    for (int i = 0; i < sys.GetDeviceCount(); ++i)
        EXPECT_FALSE(sys.GetDevice(i).IsRealDevice());
    EXPECT_EQ(sys.FindDevice(hidden), nullptr) << "the old system was cleared";
    const int newA = sys.GetDevice(0).GetDevId(), newC = sys.GetDevice(2).GetDevId();
    EXPECT_EQ(Ints(newA, 6, 10), std::vector<int>{0}) << "the device's parameters came back";
    EXPECT_EQ(Ints(newA, 8, 25), std::vector<int>{900});
    // The memberless group from its own element, the pair from the tables
    // its two members carry, with the values the view held for it.
    ASSERT_EQ(GroupNames(), (std::vector<std::string>{"Lone <&> group", "Pair"}));
    EXPECT_TRUE(Members(sys.GetGroup(0).GetGroupId()).empty());
    EXPECT_EQ(sys.GetGroup(1).GetUid(), pairUid);
    EXPECT_EQ(Members(sys.GetGroup(1).GetGroupId()), (std::vector<int>{newA, newC}));
    ASSERT_EQ(fileEditor.groupControls.size(), 1u);
    const GroupTableEntry& restored = fileEditor.groupControls[0];
    EXPECT_EQ(restored.name, "Pair");
    EXPECT_EQ(GroupTableEntry::Gain(restored.V1), -125);
    EXPECT_EQ(GroupTableEntry::Mute(restored.V0), 1);
    EXPECT_EQ(GroupTableEntry::Delay(restored.V0), 40);
    EXPECT_EQ(fileEditor.read, std::vector<std::string>{"GUI-Objects"});

    ASSERT_TRUE(sys.ExportSystemFile(second, &error)) << error;
    std::string one, two;
    ASSERT_TRUE(LoadFileBounded(first, one, 1u << 26));
    ASSERT_TRUE(LoadFileBounded(second, two, 1u << 26));
    EXPECT_EQ(CountOf(one, "<device "), 3u);
    std::vector<int> heads;
    EXPECT_TRUE(GroupHeadIdsOut(one) == GroupHeadIdsOut(two, &heads)) << "the file changed on the round trip";
    // The memberless group's list is named by the group that stored it.
    EXPECT_EQ(heads, std::vector<int>{sys.GetGroup(0).GetGroupId()});
}

TEST_F(SystemFileTest, AFailedLoadKeepsEveryDeviceGroupAndEditorItem)
{
    BuildGolden();
    const std::string good = sys.SaveSystemXML(true);
    const auto ids = sys.GetDeviceIds();
    const auto groups = GroupNames();
    const auto items = fileEditor.items;
    const std::string frame = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not XML", "this is not a system"},
        {"first tag not root", frame + "<system></system>\n" + kEditorXml},
        {"no GUI-Objects", frame + "<root><devices></devices></root>"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"a device's object list broken",
         frame +
             "<root><devices><device type=\"114\" DeviceTypeName=\"X\" DeviceName=\"N\"><head>"
             "<objectlist><body><object name=\"X\" id=\"6\" sid=\"10\" dtype=\"bogus\"><count>1</count></object>"
             "</body></objectlist></head></device></devices>"
             "<groups></groups></root>\n" +
             kEditorXml},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(sys.LoadSystemText(k.text, false), -1) << k.what;
        pump.RunPending();
        EXPECT_EQ(sys.GetDeviceIds(), ids) << k.what;
        EXPECT_EQ(GroupNames(), groups) << k.what;
        EXPECT_EQ(fileEditor.items, items) << k.what;
    }
    EXPECT_EQ(Members(pair), (std::vector<int>{a, c}));
}

TEST_F(SystemFileTest, UnknownElementsAreSkippedWithTheirLinesAndSystemSilently)
{
    LogCapture log;
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n<root>"
                             "<system><x/></system><extra/>"
                             "<devices><device DeviceTypeName=\"T\" DeviceName=\"NoType\"><head/></device>"
                             "<device type=\"112\" DeviceTypeName=\"T\" DeviceName=\"Kept\"><head/></device>"
                             "<odd/></devices>"
                             "<groups><group type=\"1102\" name=\"G\" GroupTypeName=\"Group1CH\"/><odd2/></groups>"
                             "</root>\n" +
                             kEditorXml;
    ASSERT_EQ(sys.LoadSystemText(text, false), 0);
    EXPECT_EQ(DeviceNames(), std::vector<std::string>{"Kept"}) << "a device without type creates nothing";
    EXPECT_EQ(GroupNames(), std::vector<std::string>{"G"});
    EXPECT_TRUE(log.Has("Orvilla3::ParseXML0:  skipping unknown tag 'extra'"));
    EXPECT_TRUE(log.Has("Orvilla3::ParseXML0: skipping unknown tag 'odd'"));
    EXPECT_TRUE(log.Has("Orvilla3::ParseXML0: skipping unknown tag 'odd2'"));
    EXPECT_TRUE(log.Has("Orvilla3::ParseXML0: BUG: recently added device is gone"));
    EXPECT_EQ(log.Count("Orvilla3::ParseXML0:  skipping unknown tag 'system'"), 0);
}

TEST_F(SystemFileTest, EntityDeclarationsAreNotExpanded)
{
    const std::string text = "<!DOCTYPE root [<!ENTITY e \"boom\">]>\n<root><devices>"
                             "<device type=\"112\" DeviceTypeName=\"T\" DeviceName=\"&e;\"><head/></device>"
                             "</devices></root>\n" +
                             kEditorXml;
    ASSERT_EQ(sys.LoadSystemText(text, false), 0);
    ASSERT_EQ(sys.GetDeviceCount(), 1);
    EXPECT_EQ(sys.GetDevice(0).GetInfo().UserName.find("boom"), std::string::npos);
}

// A view that its own reader would refuse is not stored: the export says
// why, naming the file, and the file written before stays as it was.
TEST_F(SystemFileTest, AViewTheReaderWouldRefuseIsNotStoredAndTheOldFileStays)
{
    BuildGolden();
    access.debug = true;
    const auto file = dir / "show.dsy";
    std::string error;
    ASSERT_TRUE(sys.ExportSystemFile(file, &error)) << error;
    std::string before;
    ASSERT_TRUE(LoadFileBounded(file, before, 1u << 26));

    fileEditor.refusal = "The device view holds 12289 objects, more than a system file keeps (12288).";
    EXPECT_FALSE(sys.ExportSystemFile(file, &error));
    EXPECT_EQ(error, fileEditor.refusal + " " + file.string() + " was not written.");
    std::string after;
    ASSERT_TRUE(LoadFileBounded(file, after, 1u << 26));
    EXPECT_EQ(after, before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file left";
}

TEST_F(SystemFileTest, FilesAreEncipheredOutsideDebugAndPlainAtIt)
{
    BuildGolden();
    // What the export command writes: the text after every device stored.
    sys.StoreDeviceParam();
    const std::string plain = sys.SaveSystemXML(true);
    const auto file = dir / "one.dsy";
    for (bool debug : {false, true}) {
        access.debug = debug;
        std::string error;
        ASSERT_TRUE(sys.ExportSystemFile(file, &error)) << error;
        std::string bytes;
        ASSERT_TRUE(LoadFileBounded(file, bytes, 1u << 26));
        if (debug) {
            EXPECT_EQ(bytes, plain);
        } else {
            std::string expected;
            ASSERT_EQ(CryptClass2::CryptData(expected, plain, SecretSettings::Current()->RuntimeFileKey("Maker")), 0);
            EXPECT_EQ(bytes, expected);
            EXPECT_NE(bytes, plain);
        }
        std::string back;
        ASSERT_TRUE(sys.ReadSystemFile(file, back));
        EXPECT_EQ(back, plain);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file left";
    }
    // A file written at the debug level is not readable outside it.
    access.debug = false;
    EXPECT_EQ(sys.ImportSystemFile(file, false), -1);
    EXPECT_EQ(sys.GetDeviceCount(), 3);
    access.debug = true;
    EXPECT_EQ(sys.ImportSystemFile(file, false), 0);
    EXPECT_EQ(sys.GetDeviceCount(), 3);
}

TEST_F(SystemFileTest, AFailedWriteNamesThePathAndKeepsTheOldFile)
{
    BuildGolden();
    const auto file = dir / "keep.dsy";
    {
        std::ofstream(file) << "old";
    }
    std::string error;
    EXPECT_FALSE(sys.ExportSystemFile(dir / "missing" / "x.dsy", &error));
    EXPECT_NE(error.find((dir / "missing" / "x.dsy").string()), std::string::npos) << error;
    std::string bytes;
    ASSERT_TRUE(LoadFileBounded(file, bytes, 100));
    EXPECT_EQ(bytes, "old");
    // An empty or absent file is refused without touching the system.
    std::ofstream(dir / "empty.dsy").close();
    EXPECT_EQ(sys.ImportSystemFile(dir / "empty.dsy", false), -1);
    EXPECT_EQ(sys.ImportSystemFile(dir / "absent.dsy", false), -1);
    EXPECT_EQ(sys.GetDeviceCount(), 3);
}

} // namespace

namespace {

TEST_F(SystemFileTest, TheUncheckedReaderStopsAtAFailingHandlerAndKeepsWhatItMade)
{
    const std::string text =
        "<root><devices><device type=\"112\" DeviceTypeName=\"T\" DeviceName=\"First\"><head/></device>"
        "<device type=\"114\" DeviceTypeName=\"T\" DeviceName=\"Broken\"><head><objectlist><body>"
        "<object name=\"X\" id=\"6\" sid=\"10\" dtype=\"bogus\"><count>1</count></object></body></objectlist>"
        "</head></device><device type=\"112\" DeviceTypeName=\"T\" DeviceName=\"Never\"><head/></device>"
        "</devices></root>\n" +
        kEditorXml;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_fragment));
    LogCapture log;
    EXPECT_EQ(sys.ParseXML(doc), -1);
    EXPECT_EQ(DeviceNames(), (std::vector<std::string>{"First", "Broken"}));
    EXPECT_TRUE(log.Has("Orvilla3::ParseXML: Could not parse"));
    EXPECT_TRUE(fileEditor.read.empty());
}

} // namespace

namespace {

TEST_F(SystemFileTest, EveryFamilysDevicesLoadBackToTheSameFile)
{
    // One device of each handler family, each with its template defaults
    // (some of which the handlers would derive otherwise) and a changed
    // system parameter.
    const int types[] = {99, 112, 120, 125};
    for (int type : {99, 120, 125})
        AddTemplate(type);
    for (int type : types) {
        const int id = Placed(AddVirtual(type, "T" + std::to_string(type)));
        ASSERT_GT(id, 0) << type;
        SetInts(id, 25, 10, {160});
    }
    access.debug = true;
    std::string error;
    ASSERT_TRUE(sys.ExportSystemFile(dir / "a.dsy", &error)) << error;
    ASSERT_EQ(sys.ImportSystemFile(dir / "a.dsy", false), 0);
    pump.RunPending();
    ASSERT_EQ(sys.GetDeviceCount(), 4);
    for (int i = 0; i < sys.GetDeviceCount(); ++i) {
        EXPECT_EQ(sys.GetDevice(i).GetInfo().Type, types[i]);
        EXPECT_EQ(Ints(sys.GetDevice(i).GetDevId(), 25, 10), std::vector<int>{160}) << types[i];
    }
    ASSERT_TRUE(sys.ExportSystemFile(dir / "b.dsy", &error)) << error;
    std::string one, two;
    ASSERT_TRUE(LoadFileBounded(dir / "a.dsy", one, 1u << 26));
    ASSERT_TRUE(LoadFileBounded(dir / "b.dsy", two, 1u << 26));
    EXPECT_EQ(CountOf(one, "<device "), 4u);
    EXPECT_TRUE(one == two) << "the file changed on the round trip";
    // The text of the same devices, as an earlier build wrote it: devices
    // made from their types keep every written value, and their group slots,
    // which hold no group, stay as their types hold them; the standby each
    // device was left in is part of its show.
    EXPECT_EQ(Fnv64(one), "fbd021409d3c09a2");
}

} // namespace

namespace {

std::string SystemText(const std::string& devices, const std::string& groups = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n<root><devices>" + devices +
           "</devices>\n<groups>" + groups + "</groups></root>\n" + kEditorXml;
}

std::string Devices(int n, const std::string& type = "112")
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "<device type=\"" + type + "\" DeviceTypeName=\"T\" DeviceName=\"\"><head/></device>";
    return out;
}

} // namespace

TEST_F(SystemFileTest, AFileAskingForMoreDevicesOrGroupsThanTheSystemHoldsIsRefusedBeforeAnythingIsMade)
{
    BuildGolden();
    const auto ids = sys.GetDeviceIds();
    const auto groups = GroupNames();
    std::string manyGroups;
    for (int i = 0; i <= DeviceSystem::MAX_GROUPS; ++i)
        manyGroups += "<group type=\"1102\" name=\"G" + std::to_string(i) + "\" GroupTypeName=\"Group1CH\"/>";
    struct Case {
        const char* what;
        std::string text;
        std::string line;
    } cases[] = {
        {"devices", SystemText(Devices(DeviceSystem::MAX_DEVICES + 1)),
         "Orvilla3::ParseXML: Error reading the input file! " + std::to_string(DeviceSystem::MAX_DEVICES + 1) +
             " devices, more than the system holds (" + std::to_string(DeviceSystem::MAX_DEVICES) + ")"},
        // The loader reads every "devices" element: so does the count.
        {"devices in two elements",
         SystemText(Devices(DeviceSystem::MAX_DEVICES / 2 + 1) + "</devices><devices>" +
                    Devices(DeviceSystem::MAX_DEVICES / 2)),
         "Orvilla3::ParseXML: Error reading the input file! " + std::to_string(DeviceSystem::MAX_DEVICES + 1) +
             " devices, more than the system holds (" + std::to_string(DeviceSystem::MAX_DEVICES) + ")"},
        {"groups", SystemText(Devices(1), manyGroups),
         "Orvilla3::ParseXML: Error reading the input file! " + std::to_string(DeviceSystem::MAX_GROUPS + 1) +
             " groups, more than the system holds (" + std::to_string(DeviceSystem::MAX_GROUPS) + ")"},
    };
    for (const Case& k : cases) {
        LogCapture log;
        const int nextId = NewSystemId() + 1;
        EXPECT_EQ(sys.LoadSystemText(k.text, false), -1) << k.what;
        pump.RunPending();
        EXPECT_TRUE(log.Has(k.line)) << k.what;
        // No handler, group or object list was made: no id was taken.
        EXPECT_EQ(NewSystemId(), nextId) << k.what;
        EXPECT_EQ(sys.GetDeviceIds(), ids) << k.what;
        EXPECT_EQ(GroupNames(), groups) << k.what;
    }
    // The largest system the limit allows loads whole.
    ASSERT_EQ(sys.LoadSystemText(SystemText(Devices(DeviceSystem::MAX_DEVICES)), false), 0);
    EXPECT_EQ(sys.GetDeviceCount(), DeviceSystem::MAX_DEVICES);
}

TEST_F(SystemFileTest, EveryUnnamedDeviceOfALargeSystemGetsANameOfItsOwn)
{
    // More devices than the thousand numbers a name once had, two of them
    // bearing names the rule would make.
    std::string devices = "<device type=\"112\" DeviceTypeName=\"T\" DeviceName=\"DEVICE3\"><head/></device>"
                          "<device type=\"112\" DeviceTypeName=\"T\" DeviceName=\"DEVICE700\"><head/></device>";
    devices += Devices(DeviceSystem::MAX_DEVICES - 2);
    ASSERT_EQ(sys.LoadSystemText(SystemText(devices), false), 0);
    ASSERT_EQ(sys.GetDeviceCount(), DeviceSystem::MAX_DEVICES);
    std::set<std::string> names;
    for (const std::string& n : DeviceNames()) {
        EXPECT_FALSE(n.empty());
        EXPECT_TRUE(names.insert(n).second) << n << " given twice";
    }
    EXPECT_EQ(sys.GetDevice(2).GetInfo().UserName, "DEVICE0");
    EXPECT_EQ(sys.GetDevice(5).GetInfo().UserName, "DEVICE4") << "DEVICE3 is borne by a device of the file";
    EXPECT_TRUE(names.count("DEVICE1023"));

    // A removal frees its name for the next device.
    sys.GUI_RemoveDevice(sys.GetDevice(2).GetDevId(), true);
    pump.RunPending();
    const int again = AddVirtual(112);
    ASSERT_GT(again, 0);
    EXPECT_EQ(sys.FindDevice(again)->GetInfo().UserName, "DEVICE0");
}
