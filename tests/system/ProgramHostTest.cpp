// The main window derives from the device system and also serves the
// handlers' dialogs: one override answers the access levels and the device
// lookup for the registry, the handlers and the dialogs alike.

#include "SystemFixture.h"
#include "TestGuiPump.h"
#include "devices/HandlerUi.h"

namespace {

class Program : public TestSystem, public HandlerUi, public AccessLevels {
public:
    bool debug = false;
    bool manufacturer = false;
    ProgressReporter progress{std::weak_ptr<ProgressSink>()};

    Program()
    {
        SetHandlerUi(this);
        SetAccessLevels(this);
    }
    ~Program() override { DeleteAllDevices(); }

    bool IsDebugMode() const override { return debug; }
    bool IsManufacturerMode() const override { return manufacturer; }
    bool IsDebugAndManufacturer() const override { return debug && manufacturer; }
    CDeviceHandler* FindDevice(int devId) override { return DeviceSystem::FindDevice(devId); }

    bool IsSuperUserDevice(int) const override { return false; }
    bool UserCanEditPresetLibrary() const override { return false; }
    bool UserCanEditSpeakerLibrary() const override { return false; }
    std::string GetFileKey() const override { return {}; }
    std::filesystem::path GetProgramFolder() const override { return VELTANO_DATA_DIR; }
    std::optional<std::filesystem::path> ChooseFile(const FileDialogSpec&) override { return std::nullopt; }
    void ShowMessage(const std::string&, const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void OpenDeviceTypeDialog(int) override {}
    const DeviceObjectMap* FindDefaultPresetLibrary(const std::string&) const override { return nullptr; }
    const DeviceObjectMap* FindDefaultSpeakerLibrary(const std::string&) const override { return nullptr; }
    int CopyBlockEffects(CDeviceHandler& h, int m, const std::vector<int>& e, int c) override
    {
        return DeviceSystem::CopyBlockEffects(h, m, e, c);
    }
    int PasteBlockEffects(CDeviceHandler& h, int m, const std::vector<int>& e, int c) override
    {
        return DeviceSystem::PasteBlockEffects(h, m, e, c);
    }
    const ProgressReporter& Progress() const override { return progress; }
};

} // namespace

TEST(ProgramHost, OneOverrideServesTheRegistryTheHandlersAndTheDialogs)
{
    TestGuiPump pump;
    IOCPPool pool{1};
    Program program;
    program.SetIOCPPool(&pool);
    {
        auto lock = program.GetDispatcher().Lock();
        program.GetDispatcher().templates.Add(112, std::make_unique<ObjectList>(*TemplateLists().Find(112)));
    }
    DeviceInfo unit;
    unit.Type = 112;
    unit.ChainPos = 2;
    unit.Con.SetEthernet({127, 0, 0, 3});
    // The main window's own levels decide: a unit is shown at debug and manufacturer level.
    program.debug = program.manufacturer = true;
    ASSERT_EQ(program.GUI_AddDevice(unit, false), 0);
    CDeviceHandler* h = program.FindDevice(unit.DevId);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(program.GetSelectedDevice(), unit.DevId);
    // The handler's dialogs and the line-array lookups reach the same registry.
    EXPECT_EQ(h->GetUi(), static_cast<HandlerUi*>(&program));
    EXPECT_EQ(h->GetUi()->FindDevice(unit.DevId), h);
    EXPECT_TRUE(h->GetUi()->IsDebugMode());
    EXPECT_EQ(static_cast<LineArrayHost&>(program).FindDevice(unit.DevId), h);
    EXPECT_TRUE(static_cast<HandlerHost&>(program).IsDebugManufacturerAccess());
}

TEST(ProgramHost, TheHandlersBlockCommandsGoThroughTheProgramsClipboard)
{
    TestGuiPump pump;
    IOCPPool pool{1};
    Program program;
    program.SetIOCPPool(&pool);
    {
        auto lock = program.GetDispatcher().Lock();
        program.GetDispatcher().templates.Add(112, std::make_unique<ObjectList>(*TemplateLists().Find(112)));
    }
    DeviceInfo one, two;
    one.Type = two.Type = 112;
    ASSERT_EQ(program.GUI_AddDevice(one, true), 0);
    ASSERT_EQ(program.GUI_AddDevice(two, true), 0);
    CDispatchBase& d = program.GetDispatcher();
    const uint32_t hp = ObjectKey::Make(61, 11), target = ObjectKey::Make(62, 11);
    d.SetValue<int>(static_cast<uint32_t>(one.DevId), &hp, {250}, 0, nullptr);

    // Kind 4: the crossover of one output; copied from output 2, pasted into output 3.
    EXPECT_EQ(program.FindDevice(one.DevId)->CopyBlock(0, 4, 1), 0);
    EXPECT_EQ(program.FindDevice(two.DevId)->PasteBlock(0, 4, 2), 0);
    std::vector<int> v;
    ASSERT_TRUE(d.GetValues<int>(static_cast<uint32_t>(two.DevId), target, v));
    EXPECT_EQ(v, std::vector<int>{250});
    program.DeleteAllDevices();
}
