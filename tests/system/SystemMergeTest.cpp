// The pairing of real devices with the virtual devices of an offline system:
// the serial, address and name passes, the counts and the stepped job.

#include "SystemFixture.h"
#include "TestGuiPump.h"

namespace {

DeviceInfo Dev(int devId, int type, const std::string& product, int serial, const std::string& name, int ip)
{
    DeviceInfo d;
    d.DevId = devId;
    d.Type = type;
    d.DevName = product;
    d.Serial = serial;
    d.UserName = name;
    if (ip > 0)
        d.Con.SetEthernet({127, 0, 0, ip});
    return d;
}

// Records the merges asked of the handlers; the virtual ids in `refuse` are
// refused as a handler refuses them.
class MergeRecorder : public TestSystem {
public:
    std::vector<std::pair<int, int>> merges; // (virtual, real)
    std::set<std::pair<int, int>> refuse;
    int MergeDevice(int virtualId, int realId) override
    {
        if (refuse.count({virtualId, realId}))
            return -1;
        merges.emplace_back(virtualId, realId);
        return 0;
    }
};

struct Progress : MergeProgress {
    std::string title;
    std::vector<std::string> infos;
    std::pair<int, int> bar;
    bool close = true;
    void SetTitle(const std::string& t) override { title = t; }
    void SetInfo(const std::string& t) override { infos.push_back(t); }
    void SetProgress(int pos, int total) override { bar = {pos, total}; }
    void ShowClose(bool on) override { close = on; }
};

TEST(SystemMergeTest, PassesCountsAndRefusals)
{
    using Pairs = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        std::vector<DeviceInfo> real, virtuals;
        std::set<std::pair<int, int>> refuse;
        Pairs merged;
        int counted, notCounted;
    } cases[] = {
        {"the device with the matching serial gets its candidate, though an earlier one matches by name",
         {Dev(1, 114, "P", 10, "Same", 5), Dev(2, 114, "P", 20, "Other", 6)},
         {Dev(100, 114, "P", 20, "Same", 0)},
         {},
         {{100, 2}},
         1,
         1},
        {"equal serials but another product name",
         {Dev(1, 114, "P", 10, "A", 5)},
         {Dev(100, 114, "Q", 10, "A", 5)},
         {},
         {},
         0,
         1},
        {"equal serials but another type",
         {Dev(1, 114, "P", 10, "A", 5)},
         {Dev(100, 112, "P", 10, "A", 5)},
         {},
         {},
         0,
         1},
        {"no real candidates", {}, {Dev(100, 114, "P", 10, "A", 5)}, {}, {}, 0, 0},
        {"three real of which one merges",
         {Dev(1, 114, "P", 10, "A", 5), Dev(2, 114, "P", 11, "B", 6), Dev(3, 114, "P", 12, "C", 7)},
         {Dev(100, 114, "P", 11, "x", 0), Dev(101, 112, "P", 10, "A", 5), Dev(102, 114, "R", 12, "C", 7)},
         {},
         {{100, 2}},
         1,
         2},
        {"by address, then by name",
         {Dev(1, 114, "P", 10, "A", 5), Dev(2, 114, "P", 11, "B", 6)},
         {Dev(100, 114, "P", -1, "B", 0), Dev(101, 114, "P", -1, "x", 5)},
         {},
         {{101, 1}, {100, 2}},
         2,
         0},
        {"an empty connection text matches by serial or name only",
         {Dev(1, 114, "P", 10, "", 0), Dev(2, 114, "P", 11, "", 0)},
         {Dev(100, 114, "P", -1, "", 0), Dev(101, 114, "P", 11, "", 0)},
         {},
         {{101, 2}},
         1,
         1},
        {"a real device without serial is refused",
         {Dev(1, 114, "P", -1, "A", 5)},
         {Dev(100, 114, "P", -1, "A", 5)},
         {},
         {},
         0,
         1},
        {"a refused merge is not counted and leaves its candidate for a later device",
         {Dev(1, 114, "P", 10, "A", 5), Dev(2, 114, "P", 11, "A", 6)},
         {Dev(100, 114, "P", 12, "A", 0)},
         {{100, 1}},
         {{100, 2}},
         1,
         1},
    };
    for (const Case& c : cases) {
        MergeRecorder sys;
        sys.refuse = c.refuse;
        LogCapture log;
        const DeviceSystem::MergeResult r = sys.MergeSystemNow(c.real, c.virtuals);
        EXPECT_EQ(sys.merges, c.merged) << c.what;
        EXPECT_EQ(r.merged, c.counted) << c.what;
        EXPECT_EQ(r.notMerged, c.notCounted) << c.what;
        EXPECT_TRUE(log.Has("MERGE RESULT: merged=" + std::to_string(c.counted) +
                            " not merged=" + std::to_string(c.notCounted)))
            << c.what;
    }
}

TEST(SystemMergeTest, ARealDeviceWithoutSerialIsRefusedWithItsLine)
{
    MergeRecorder sys;
    LogCapture log;
    sys.MergeSystemNow({Dev(7, 114, "P", -1, "A", 5)}, {Dev(100, 114, "P", -1, "A", 5)});
    EXPECT_TRUE(log.Has("Orvilla3::FindDeviceAndMerge: ERROR physical Device with no serail number not allowed. 7"));
    EXPECT_TRUE(log.Has("Merging DeviceName=A DevId=7"));
}

TEST(SystemMergeTest, TheSteppedJobRunsOneDevicePerTimeCallbackAndShowsItsTexts)
{
    TestGuiPump pump;
    MergeRecorder sys;
    Progress progress;
    ASSERT_TRUE(sys.StartMerge({Dev(1, 114, "P", 10, "A", 5), Dev(2, 114, "P", 11, "B", 6)},
                               {Dev(100, 114, "P", 11, "x", 0), Dev(101, 114, "P", -1, "A", 0)}, &progress));
    EXPECT_FALSE(sys.StartMerge(&progress)) << "one merge at a time";
    EXPECT_EQ(progress.title, "Merging virtual system with real devices");
    EXPECT_FALSE(progress.close);
    EXPECT_TRUE(sys.merges.empty()) << "nothing runs inside the call";

    pump.AdvanceTime(DeviceSystem::MERGE_STEP_MS);
    EXPECT_EQ(progress.infos, std::vector<std::string>{"Merging ... 2 devices"});
    EXPECT_EQ(progress.bar, (std::pair<int, int>{0, 2}));
    pump.AdvanceTime(DeviceSystem::MERGE_STEP_MS);
    EXPECT_EQ(progress.infos.back(), "Merging DeviceName=A DevId=1");
    EXPECT_TRUE(sys.merges.empty()) << "device 1 has no serial partner";
    pump.AdvanceTime(DeviceSystem::MERGE_STEP_MS);
    EXPECT_EQ(progress.infos.back(), "Merging DeviceName=B DevId=2");
    EXPECT_EQ(sys.merges, (std::vector<std::pair<int, int>>{{100, 2}}));
    for (int i = 0; i < 20 && sys.IsMergeRunning(); ++i)
        pump.AdvanceTime(DeviceSystem::MERGE_STEP_MS);
    EXPECT_FALSE(sys.IsMergeRunning());
    EXPECT_EQ(sys.merges, (std::vector<std::pair<int, int>>{{100, 2}, {101, 1}}));
    EXPECT_EQ(progress.infos.back(), "MERGE RESULT: merged=2 not merged=0");
    EXPECT_EQ(progress.bar, (std::pair<int, int>{10, 10}));
    EXPECT_TRUE(progress.close);
    EXPECT_EQ(sys.GetLastMergeResult().merged, 2);
}

// The time service as the system sees it, noting which callbacks it armed and
// which it took back.
class ArmedCallbacks : public GuiThreadService {
public:
    explicit ArmedCallbacks(ManualGuiPump& pump) : pump_(pump) { InstallGuiThreadService(this); }
    ~ArmedCallbacks() override { InstallGuiThreadService(&pump_); }
    bool IsGuiThread() const override { return pump_.IsGuiThread(); }
    void Post(std::function<void()> fn) override { pump_.Post(std::move(fn)); }
    void SetTimeCallback(int ms, std::function<void()> fn, const void* id) override
    {
        armed.insert(id);
        pump_.SetTimeCallback(ms, std::move(fn), id);
    }
    void KillTimeCallback(const void* id) override
    {
        armed.erase(id);
        pump_.KillTimeCallback(id);
    }
    void KillAllTimeCallbacks() override
    {
        armed.clear();
        pump_.KillAllTimeCallbacks();
    }
    std::set<const void*> armed;

private:
    ManualGuiPump& pump_;
};

TEST(SystemMergeTest, AJobLeftRunningDiesWithTheSystem)
{
    TestGuiPump pump;
    ArmedCallbacks service(pump);
    Progress progress;
    {
        MergeRecorder sys;
        ASSERT_TRUE(sys.StartMerge({Dev(1, 114, "P", 10, "A", 5)}, {Dev(100, 114, "P", 10, "x", 0)}, &progress));
        ASSERT_TRUE(sys.IsMergeRunning());
        ASSERT_FALSE(service.armed.empty()) << "the job waits for its first step";
    }
    EXPECT_TRUE(service.armed.empty()) << "the system took its step callback back";
    pump.AdvanceTime(10 * DeviceSystem::MERGE_STEP_MS);
    EXPECT_TRUE(progress.infos.empty()) << "no step of the job ran after the system was gone";
}

} // namespace
