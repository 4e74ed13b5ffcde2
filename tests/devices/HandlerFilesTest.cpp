// Preset, setting and speaker files of one device, and the device menu.

#include "HandlerFilesFixture.h"

namespace {

TEST_F(FilesTest, PresetExportIsEncipheredOutsideDebugAndSelectsPresetObjects)
{
    struct Case {
        bool debug;
        const char* written;
        bool enciphered;
        const char* importPatterns;
    };
    for (const Case& c : {Case{false, "p.cprs", true, "*.cprs"}, Case{true, "p.prs", false, "*.prs *.cprs"}}) {
        SCOPED_TRACE(c.written);
        ui.debug = c.debug;
        ui.answers = {dir / "p"};
        ASSERT_EQ(handler->StorePresetToDiskDlg(), 0);
        const std::string text = ReadFile(dir / c.written);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.rfind("<?xml", 0) == 0 || text.rfind("<root", 0) == 0, !c.enciphered);
        const auto keys = KeysIn(text, c.enciphered);
        EXPECT_TRUE(keys.count(K(20, 1)));
        EXPECT_TRUE(keys.count(K(52, 29)));
        EXPECT_FALSE(keys.count(K(52, 30)));
        EXPECT_FALSE(keys.count(K(7, 1)));
        EXPECT_FALSE(keys.count(K(30, 1)));
        EXPECT_FALSE(keys.count(K(20, 3)));

        ui.answers.clear();
        EXPECT_EQ(handler->LoadPresetFromDiskDlg(), -1); // cancelled
        EXPECT_EQ(ui.dialogs.back().patterns, c.importPatterns);
    }
}

TEST_F(FilesTest, SettingExportKeepsPlainSettingsOnly)
{
    ui.debug = true;
    ui.answers = {dir / "s.set"};
    ASSERT_EQ(handler->StoreDeviceSettingDlg(), 0);
    const auto keys = KeysIn(ReadFile(dir / "s.set"), false);
    EXPECT_TRUE(keys.count(K(7, 1)));
    EXPECT_FALSE(keys.count(K(7, 2)));
    EXPECT_FALSE(keys.count(K(20, 1)));
}

TEST_F(FilesTest, SpeakerFileOfOneChannelIsAppliedToTheChosenChannel)
{
    handler->SetSpeakerSupport(true, 4);
    ui.debug = true;
    ui.answers = {dir / "spk"};
    ASSERT_EQ(handler->StoreSpeakerToDiskDlg(2), 0);
    // Channel 2's object, written under channel 0's numbers.
    const auto keys = KeysIn(ReadFile(dir / "spk.spk"), false);
    EXPECT_EQ(keys, std::set<uint32_t>{K(30, 1)});
    EXPECT_EQ(handler->speakerFolder, dir);

    ui.answers = {dir / "spk.spk"};
    ASSERT_EQ(handler->LoadSpeakerFromDiskDlg(3), 0);
    EXPECT_EQ(Value(30, 4), 102); // channel 3 took channel 2's speaker
    EXPECT_EQ(Value(30, 1), 100); // channel 0 unchanged

    auto plain = std::make_unique<LibFamily>(info, &dispatcher, &host);
    plain->SetUi(&ui);
    const size_t before = ui.dialogs.size();
    EXPECT_EQ(plain->StoreSpeakerToDiskDlg(0), 0);
    EXPECT_EQ(ui.dialogs.size(), before); // no speakers: no dialog
}

TEST_F(FilesTest, PresetImportAppliesOnlyPresetObjectsOfTheFile)
{
    ui.answers = {dir / "p.cprs"};
    ASSERT_EQ(handler->StorePresetToDiskDlg(), 0);
    SetValue(20, 1, 50);
    SetValue(52, 29, 51);
    SetValue(7, 1, 52);
    SetValue(20, 2, 53);
    ui.answers = {dir / "p.cprs"};
    ASSERT_EQ(handler->LoadPresetFromDiskDlg(), 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Value(20, 1), 1);
    EXPECT_EQ(Value(52, 29), 2);
    EXPECT_EQ(Value(7, 1), 52);  // not in a preset file
    EXPECT_EQ(Value(20, 2), 53); // virtual: never loaded
}

TEST_F(FilesTest, ImportRefusesFilesItMustNotLoad)
{
    // A plain file renamed to look enciphered, a plain file outside the debug
    // level, a file of another model, a file of another device type.
    ui.debug = true;
    ui.answers = {dir / "plain.prs"};
    ASSERT_EQ(handler->StorePresetToDiskDlg(), 0);
    std::filesystem::copy_file(dir / "plain.prs", dir / "renamed.cprs");

    DeviceInfo other = info;
    other.DevName = "Other";
    auto otherModel = MakeHandler(other, true);
    ui.answers = {dir / "other.cprs"};
    ui.debug = false;
    ASSERT_EQ(otherModel->StorePresetToDiskDlg(), 0);

    dispatcher.GetObjectList(DEV)->type = TYPE + 1;
    ui.answers = {dir / "type.cprs"};
    ASSERT_EQ(handler->StorePresetToDiskDlg(), 0);
    dispatcher.GetObjectList(DEV)->type = TYPE;

    struct Case {
        const char* file;
        bool debug;
    };
    for (const Case& c : {Case{"renamed.cprs", false}, Case{"plain.prs", false}, Case{"other.cprs", false},
                          Case{"type.cprs", false}, Case{"missing.cprs", false}}) {
        SCOPED_TRACE(c.file);
        SetValue(20, 1, 77);
        ui.debug = c.debug;
        ui.messages.clear();
        ui.answers = {dir / c.file};
        EXPECT_EQ(handler->LoadPresetFromDiskDlg(), -1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0] == "Wrong Preset Format" || ui.messages[0] == "Error Reading File");
        EXPECT_EQ(Value(20, 1), 77);
    }
}

TEST_F(FilesTest, FailedSaveIsReportedWithThePath)
{
    std::filesystem::create_directories(dir / "taken.cset");
    ui.answers = {dir / "taken.cset"};
    EXPECT_EQ(handler->StoreDeviceSettingDlg(), -3);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("taken.cset"), std::string::npos);

    dispatcher.RemoveObjectList(DEV);
    ui.answers = {dir / "x"};
    EXPECT_EQ(handler->StorePresetToDiskDlg(), -2);
    EXPECT_EQ(ui.messages.back(), "Could not find device data");
}

std::vector<std::string> Texts(const std::vector<HandlerMenuEntry>& m)
{
    std::vector<std::string> t;
    for (auto& e : m)
        t.push_back(e.separator ? "-" : e.text);
    return t;
}

bool HasText(const std::vector<HandlerMenuEntry>& m, const std::string& text)
{
    for (auto& e : m)
        if (e.text == text)
            return true;
    return false;
}

TEST_F(FilesTest, DeviceMenuFollowsLevelTypeAndState)
{
    // Without a tile (a virtual device has none) the menu is there too, and
    // its entries go to the host.
    auto untiled = handler->ShowMenue();
    ASSERT_FALSE(untiled.empty());
    EXPECT_EQ(Texts(untiled).front(), "Edit");
    for (auto& e : untiled)
        if (e.text == "Export Preset to File")
            e.action();
    EXPECT_EQ(host.tileActions, std::vector<std::string>{"host Export Preset to File"});
    host.tileActions.clear();
    handler->AddControl();

    // Real, not connected, user level: ends with the reconnect entry.
    auto m = handler->ShowMenue();
    EXPECT_EQ(Texts(m), (std::vector<std::string>{"Edit", "-", "Remove Device", "Clear Group Param", "-",
                                                   "Export Preset to File", "Import Preset from File", "-",
                                                   "Export Device Setting", "Import Device Setting", "-",
                                                   "Reconnect"}));
    m.back().action();
    EXPECT_EQ(host.tileActions.back(), "Reconnect");

    // Virtual: ends with the import of a device setting.
    handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, true);
    EXPECT_EQ(Texts(handler->ShowMenue()).back(), "Import Device Setting");

    // Debug and manufacturer, online, with speakers and a group.
    handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL | CDeviceHandler::FLAG_ONLINE, false);
    handler->SetFlagBits(CDeviceHandler::FLAG_ONLINE, true);
    handler->speakers = 72;
    handler->SetSpeakerSupport(true, 4);
    handler->InitGroupSlots(2, 5, 10, 10);
    DUID group;
    group.SetWord(0, 5);
    ASSERT_EQ(handler->GAddAndSubscribe(group, "G", 1, 0x2871), 0);
    ui.debug = ui.manufacturer = true;
    m = handler->ShowMenue();
    for (const char* t : {"Show Info", "Edit Objects", "Preset Library", "Export Speaker to File", "Speaker Manager",
                          "Speaker Library", "Reload", "Set DeviceType", "Disconnect", "Update Firmware"})
        EXPECT_TRUE(HasText(m, t)) << t;
    EXPECT_FALSE(HasText(m, "Clear Group Param"));
    EXPECT_FALSE(HasText(m, "Reconnect"));
    for (auto& e : m) {
        if (e.text == "Speaker Library") {
            EXPECT_EQ(Texts(e.submenu), (std::vector<std::string>{"Export from DSP to File", "Import from File to DSP"}));
        }
    }

    // User level: libraries only through the manufacturer's settings.
    ui.debug = ui.manufacturer = false;
    ui.editSpeakers = true;
    m = handler->ShowMenue();
    EXPECT_FALSE(HasText(m, "Preset Library"));
    EXPECT_FALSE(HasText(m, "Speaker Manager"));
    EXPECT_TRUE(HasText(m, "Speaker Library"));

    // A model the product table does not know ends with its removal; the
    // line-array family, which shares its type, offers all the rest too.
    DeviceInfo unset = info;
    unset.Type = 99;
    auto blank = MakeHandler(unset, true);
    blank->AddControl();
    ui.devices[DEV] = blank.get();
    ui.manufacturer = true;
    EXPECT_TRUE(HasText(blank->ShowMenue(), "Export Device Setting"));
    ui.knownProduct = false;
    EXPECT_EQ(Texts(blank->ShowMenue()), (std::vector<std::string>{"Edit", "-", "Set DeviceType", "Remove Device"}));
    ui.devices.clear();
    EXPECT_TRUE(blank->ShowMenue().empty());
}

} // namespace
