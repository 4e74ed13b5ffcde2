// The tile over a real module handler: what the tile shows and does is what
// the handler holds and does.

#include "devices/ui/DeviceCtrl.h"
#include "devices/ui/DeviceCtrlHandlerAdapter.h"
#include "TileFakes.h"
#include "devices/CVorn24DeviceHandler.h"
#include "devices/PELKA_TRUXDeviceHandler.h"
#include "devices/VORN3FARSKDeviceHandler.h"
#include "NullHandlerHost.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"
#include "model/CDispatchBase.h"

#include "TestDir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// A link that is never connected; it counts what the handler asks of it.
struct CountingLink : DeviceLink {
    int reconnects = 0, stops = 0;
    void Bind(Callbacks) override {}
    int GetState() const override { return LOST; }
    int Connect(int, const std::string&, int) override { return -1; }
    int Read(int, int, bool) override { return -1; }
    int WriteInts(int, int, const std::vector<int>&, bool) override { return -1; }
    int WriteFloats(int, int, const std::vector<float>&, bool) override { return -1; }
    int WriteString(int, int, const std::vector<char>&, bool) override { return -1; }
    int Flush() override { return -1; }
    int Stop(bool) override { return ++stops, 0; }
    int Reconnect() override { return ++reconnects, 0; }
    void MoveTo(const std::string&) override {}
    void Kill() override {}
    std::string Host() const override { return {}; }
};

struct QuietHost : NullHandlerHost {
    CountingLink* link = nullptr;
    std::unique_ptr<DeviceLink> CreateLink() override
    {
        auto l = std::make_unique<CountingLink>();
        link = l.get();
        return l;
    }
};

struct AdaptedTile : ::testing::Test {
    TestGuiPump pump;
    CDispatchBase dispatcher;
    QuietHost host;
    std::unique_ptr<CVorn24DeviceHandler> handler;
    std::unique_ptr<DeviceCtrlHandlerAdapter> adapter;
    FakeMain main;
    FakePrompts prompts;
    std::unique_ptr<DeviceCtrl> tile;

    AdaptedTile()
    {
        DeviceInfo info;
        info.DevId = 77;
        info.Type = 114;
        info.UserName = "Balcony";
        info.DevName = "Vorn24-SP";
        dispatcher.AddDevice(77);
        handler = std::make_unique<CVorn24DeviceHandler>(info, &dispatcher, &host);
        handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        adapter = std::make_unique<DeviceCtrlHandlerAdapter>(*handler);
        tile = std::make_unique<DeviceCtrl>(&main, adapter.get(), &prompts);
    }
    ~AdaptedTile() override
    {
        tile.reset();
        handler.reset();
    }
    DeviceMenu Menu()
    {
        DeviceMenu bar;
        tile->BuildMenu(bar);
        return bar;
    }
};

} // namespace

TEST_F(AdaptedTile, TheTileAsksTheHandlerAndRunsItsStates)
{
    EXPECT_EQ(adapter->GetInfo().UserName, "Balcony");
    EXPECT_EQ(adapter->GetSpeakerCount(), 72);
    EXPECT_FALSE(adapter->GetFlags() & DeviceCtrlHandler::FLAG_VIRTUAL);

    // An offline real device offers "Reconnect", which reconnects the handler's link.
    const DeviceMenu bar = Menu();
    const DeviceMenu::Entry* reconnect = bar.Find("Reconnect");
    ASSERT_NE(reconnect, nullptr);
    reconnect->action();
    EXPECT_EQ(host.link->reconnects, 1);

    // Online, the same menu offers the handler's reload and disconnect instead.
    handler->ChangeDeviceState(CDS_ONLINE, 0);
    handler->SetFlagBits(CDeviceHandler::FLAG_ONLINE, true);
    const DeviceMenu online = Menu();
    EXPECT_EQ(online.Find("Reconnect"), nullptr);
    ASSERT_NE(online.Find("Disconnect"), nullptr);
    online.Find("Disconnect")->action();
    EXPECT_EQ(host.link->stops, 1);
    EXPECT_FALSE(adapter->GetFlags() & DeviceCtrlHandler::FLAG_ONLINE);
    EXPECT_EQ(handler->GetReconnectTries(), 0);

    adapter->SetSerial(4711);
    adapter->SetDeviceName("Gallery");
    EXPECT_EQ(handler->GetInfo().Serial, 4711);
    EXPECT_EQ(handler->GetInfo().UserName, "Gallery");
}

TEST_F(AdaptedTile, HandlerMenusBecomeTileMenus)
{
    main.manufacturer = true;
    const DeviceMenu bar = Menu();
    const DeviceMenu::Entry* exportSpeaker = bar.Find("Export Speaker to File");
    ASSERT_NE(exportSpeaker, nullptr);
    DeviceMenu sub;
    exportSpeaker->fill(sub);
    EXPECT_EQ(sub.Texts(), (std::vector<std::string>{"Export Speaker channel 1 to File", "Export Speaker channel 2 to File",
                                                     "Export Speaker channel 3 to File",
                                                     "Export Speaker channel 4 to File"}));

    // Separators, disabled entries and submenus keep their form.
    int runs = 0;
    HandlerMenuEntry inner{"Inner", 3, true, false, [&runs] { ++runs; }, {}};
    std::vector<HandlerMenuEntry> entries = {{"First", 1, false, false, [&runs] { ++runs; }, {}},
                                             HandlerMenuEntry::Separator(),
                                             {"More", 2, true, false, {}, {inner}}};
    DeviceMenu converted;
    DeviceCtrlHandlerAdapter::AddEntries(converted, entries);
    EXPECT_EQ(converted.Texts(), (std::vector<std::string>{"First", "-", "More"}));
    EXPECT_FALSE(converted.Entries()[0].enabled);
    EXPECT_EQ(converted.Entries()[2].kind, DeviceMenu::SUBMENU);
    DeviceMenu more;
    converted.Entries()[2].fill(more);
    ASSERT_EQ(more.Texts(), std::vector<std::string>{"Inner"});
    more.Entries()[0].action();
    EXPECT_EQ(runs, 1);
}

namespace {

// The handlers' file chooser answered with one path; every other question is declined.
class ChoosingUi : public HandlerUi {
public:
    bool IsDebugMode() const override { return false; }
    bool IsManufacturerMode() const override { return false; }
    bool IsSuperUserDevice(int) const override { return false; }
    bool UserCanEditPresetLibrary() const override { return false; }
    bool UserCanEditSpeakerLibrary() const override { return false; }
    CDeviceHandler* FindDevice(int) override { return nullptr; }
    std::string GetFileKey() const override { return {}; }
    std::filesystem::path GetProgramFolder() const override { return VELTANO_DATA_DIR; }
    std::optional<std::filesystem::path> ChooseFile(const FileDialogSpec& spec) override
    {
        asked.push_back(spec.title);
        return answer;
    }
    void ShowMessage(const std::string&, const std::string& text, const std::string&) override
    {
        shown.push_back(text);
    }
    bool AskYesNo(const std::string&, const std::string& text) override
    {
        shown.push_back(text);
        return false;
    }
    void OpenDeviceTypeDialog(int) override {}
    const DeviceObjectMap* FindDefaultPresetLibrary(const std::string&) const override { return nullptr; }
    const DeviceObjectMap* FindDefaultSpeakerLibrary(const std::string&) const override { return nullptr; }
    int CopyBlockEffects(CDeviceHandler&, int, const std::vector<int>&, int) override { return -1; }
    int PasteBlockEffects(CDeviceHandler&, int, const std::vector<int>&, int) override { return -1; }
    const ProgressReporter& Progress() const override { return progress_; }

    std::optional<std::filesystem::path> answer;
    std::vector<std::string> asked, shown;

private:
    ProgressReporter progress_{std::weak_ptr<ProgressSink>()};
};

} // namespace

TEST(LineArrayTile, TheFamilysExportEntryEndsTheTileMenuAndWritesTheFile)
{
    struct Case {
        int type;
        const char* model;
        const char* entry; // null: the family exports nothing
    } cases[] = {
        {106, "Drevo-4D", "Export GLC Setting"},
        {125, "Trux8.0", "Export XGLC Setting"},
        {114, "Vorn24-SP", nullptr},
    };
    TestGuiPump pump;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        CDispatchBase dispatcher;
        QuietHost host;
        ChoosingUi ui;
        const std::filesystem::path out = FreshTestDir("glc_tile") / "array.xglc";
        ui.answer = out;
        DeviceInfo info;
        info.DevId = 78;
        info.Type = c.type;
        info.UserName = "Array";
        info.DevName = c.model;
        dispatcher.AddDevice(78);
        std::unique_ptr<CDeviceHandler> handler;
        if (c.type == 125)
            handler = std::make_unique<PELKA_TRUXDeviceHandler>(info, &dispatcher, &host);
        else if (c.type == 106)
            handler = std::make_unique<VORN3FARSKDeviceHandler>(info, &dispatcher, &host);
        else
            handler = std::make_unique<CVorn24DeviceHandler>(info, &dispatcher, &host);
        handler->SetUi(&ui);
        DeviceCtrlHandlerAdapter adapter(*handler);
        FakeMain main;
        FakePrompts prompts;
        {
            DeviceCtrl tile(&main, &adapter, &prompts);
            DeviceMenu bar;
            tile.BuildMenu(bar);
            const std::vector<std::string> texts = bar.Texts();
            if (!c.entry) {
                EXPECT_EQ(texts.back(), "Inverte Direction") << "the module's menu ends with the tile's own entries";
            } else {
                ASSERT_GE(texts.size(), 2u);
                EXPECT_EQ(texts[texts.size() - 2], "-");
                EXPECT_EQ(texts.back(), c.entry);
                bar.Find(c.entry)->action();
                EXPECT_EQ(ui.asked, std::vector<std::string>{"Export XGLC File"});
                EXPECT_TRUE(ui.shown.empty()) << ui.shown.front();
                EXPECT_GT(std::filesystem::file_size(out), 0u);
            }
        }
        handler.reset();
        pump.RunPending();
    }
}
