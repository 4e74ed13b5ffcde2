// The library mixer's opening and device panes without a window: the type
// selectors by access level over a product table made here, the lists of real
// devices, and reading a device's library into the auxiliary library, with
// the device system's part played by a scripted source (the program's own
// source over real devices is driven end to end in the program tests).

#include "library/LibraryMixer.h"

#include "model/ObjectKey.h"

#include "InstalledTemplates.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace librarymixerdevices {

constexpr int kType = 120;
const std::string kTypeName = "Vorn44-SP";
constexpr int kOther = 121;
const std::string kOtherName = "Vorn44-HP";
const std::string kTypeMessage =
    "Preset Library Type does not match Main Lib type. Import or select same type for the Main Library";

class RecordingPrompts : public LibraryMixerPrompts {
public:
    std::vector<std::string> boxes;
    void Exclamation(const std::string& text) override { boxes.push_back(text); }
    void PromptOK(const std::string& text) override { boxes.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        boxes.push_back(text);
        return true;
    }
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec&) override { return std::nullopt; }
    void SetStatus(const std::string&, int, int) override {}
    void PromptOKTitled(const std::string&, const std::string& text) override { boxes.push_back(text); }
    bool AskOkCancelTitled(const std::string&, const std::string& text) override
    {
        boxes.push_back(text);
        return true;
    }
    bool RunRenameDialog(std::string&, int) override { return false; }
    int AskTitled(const std::string&, Icon, const std::string&, const std::vector<std::string>& buttons) override
    {
        return static_cast<int>(buttons.size()) - 1;
    }
};

// A device system of scripted devices; a read answers with `libraries` of the
// device (or `result`) and runs `during` first, as events the GUI thread
// serves while a transfer runs.
class ScriptedDevices : public MixerDeviceSource {
public:
    std::vector<MixerDeviceEntry> devices;
    std::map<int, DeviceObjectMap> libraries;
    int result = 0;
    std::function<void()> during;
    std::vector<std::pair<int, bool>> reads;

    std::vector<MixerDeviceEntry> MixerDevices() const override { return devices; }
    bool FindMixerDevice(int devId, MixerDeviceEntry& out) const override
    {
        for (const MixerDeviceEntry& d : devices)
            if (d.devId == devId) {
                out = d;
                return true;
            }
        return false;
    }
    int ReadMixerLibrary(int devId, bool speaker, DeviceObjectMap& library) override
    {
        reads.emplace_back(devId, speaker);
        if (during)
            during();
        library = libraries[devId];
        return result;
    }

    MixerDeviceEntry& Add(int devId, const std::string& name, int type, const std::string& typeName, bool real = true,
                          bool speakers = false)
    {
        MixerDeviceEntry d;
        d.devId = devId;
        d.real = real;
        d.speakerSupport = speakers;
        d.info.UserName = name;
        d.info.DevName = typeName;
        d.info.Type = type;
        d.info.DevId = devId;
        d.info.LibName = "Lib-" + name;
        d.info.LibNumber = 7;
        d.info.TypeName = "Spk-" + name;
        d.info.TypeNumber = 3;
        d.info.Con.SetEthernet({127, 1, 82, devId});
        devices.push_back(d);
        return devices.back();
    }
};

// A library as a device's read gives it: one entry per slot number, named.
DeviceObjectMap LibraryOfSlots(const std::vector<std::pair<int, std::string>>& slots, int type = kType,
                               const std::string& typeName = kTypeName)
{
    DeviceObjectMap lib;
    for (const auto& [slot, name] : slots) {
        auto list = std::make_unique<ObjectList>();
        list->type = type;
        list->name = typeName;
        list->name2 = name;
        list->comment = std::to_string(slot) + ",/opt/x," + typeName + " Preset Objectliste XML first shot";
        lib.Add(static_cast<uint32_t>(type), std::move(list));
    }
    return lib;
}

std::vector<std::string> Names(const MixerList& list)
{
    std::vector<std::string> out;
    for (const MixerRow& r : list.rows)
        out.push_back(r.name);
    return out;
}

class LibraryMixerDevicesTest : public ::testing::Test {
protected:
    LibraryMixerDevicesTest()
    {
        for (auto [type, name] : {std::pair{kType, kTypeName}, std::pair{kOther, kOtherName}}) {
            auto list = std::make_unique<ObjectList>(*TemplateLists().Find(kType));
            list->type = type;
            list->name = name;
            list->FindT<int>(ObjectKey::Make(5, 4))->data = {3}; // four preset slots, 0 to 3
            list->FindT<int>(ObjectKey::Make(5, 5))->data = {2}; // two speaker slots
            templates.Add(static_cast<uint32_t>(type), std::move(list));
        }
        LibraryContext c;
        c.templates = [this] { return &templates; };
        mixer = std::make_unique<LibraryMixer>(std::move(c), prompts);
        mixer->SetDeviceSource(&source);
    }

    // The opening with both kinds' main type kType.
    void Open()
    {
        mixer->FillLibTypeLists({{kType, kTypeName}, {kOther, kOtherName}}, Manufacturer());
        mixer->NewPresetLibraries();
        mixer->NewSpeakerLibraries();
        mixer->FillPresetDeviceList();
        mixer->FillSpeakerDeviceList();
    }
    static LibraryAccess Manufacturer()
    {
        LibraryAccess a;
        a.manufacturer = true;
        return a;
    }
    void Choose(int entry, bool speaker = false)
    {
        (speaker ? mixer->LibMixerSpeakerDeviceRight : mixer->LibMixerPresetDeviceRight).selected = entry;
        if (speaker)
            mixer->LibMixerSpeakerDeviceDropCB();
        else
            mixer->LibMixerPresetDeviceDropCB();
    }

    DeviceObjectMap templates;
    RecordingPrompts prompts;
    ScriptedDevices source;
    std::unique_ptr<LibraryMixer> mixer;
};

// --- the type lists -----------------------------------------------------------------

std::vector<int> Keys(const std::vector<LibraryType>& list)
{
    std::vector<int> out;
    for (const LibraryType& t : list)
        out.push_back(t.key);
    return out;
}

TEST(MixerTypeLists, ListTheTypesOfTheAccessLevelInProductTableOrder)
{
    // Table order differs from id order; "Unknown" and "TestGUI" carry ids
    // of listed kinds, and 124 keeps speakers elsewhere but not in the mixer.
    const std::vector<LibraryProduct> products{{122, "T122"}, {99, "Drevo"},    {0, "Unknown"}, {124, "T124"},
                                               {102, "T102"}, {120, "TestGUI"}, {107, "T107"},  {108, "T108"},
                                               {114, "T114"}, {117, "T117"},    {130, "T130"},  {118, "T118"},
                                               {120, "T120"}, {121, "T121"},    {112, "T112"},  {102, "TestGUI"}};
    const std::vector<int> everyType{122, 99, 124, 102, 107, 108, 114, 117, 130, 118, 120, 121, 112};
    const std::vector<int> nineSpeakerIds{122, 102, 107, 108, 114, 117, 118, 120, 121};
    struct Case {
        const char* what;
        bool manufacturer, presetSetting, speakerSetting;
        std::string superUserType;
        std::vector<int> preset, speaker;
    };
    const Case cases[] = {
        {"user level, settings at their defaults", false, true, false, "", everyType, {}},
        {"manufacturer level, whatever the settings", true, false, false, "", everyType, nineSpeakerIds},
        {"user level, both settings off", false, false, false, "", {}, {}},
        {"user level, speaker setting on", false, false, true, "", {}, nineSpeakerIds},
        {"a SuperUser type opens both kinds of its own type", false, false, false, "T108", {108}, {108}},
        {"a SuperUser type without speakers opens its presets", false, false, false, "Drevo", {99}, {}},
        {"a SuperUser \"TestGUI\" stays hidden", false, false, false, "TestGUI", {}, {}},
    };
    for (const Case& c : cases) {
        LibraryAccess access;
        access.manufacturer = c.manufacturer;
        access.userCanEditPresetLibrary = c.presetSetting;
        access.userCanEditSpeakerLibrary = c.speakerSetting;
        const std::string super = c.superUserType;
        access.isSuperUserType = [super](const std::string& n) { return !super.empty() && n == super; };
        const LibraryTypeLists lists = LibraryMixer::MixerTypeLists(products, access);
        EXPECT_EQ(Keys(lists.preset), c.preset) << c.what;
        EXPECT_EQ(Keys(lists.speaker), c.speaker) << c.what;
        // Each row shows its own product's name.
        for (const auto* l : {&lists.preset, &lists.speaker})
            for (const LibraryType& t : *l)
                EXPECT_EQ(t.model, t.key == 99 ? "Drevo" : "T" + std::to_string(t.key)) << c.what;
    }
}

TEST_F(LibraryMixerDevicesTest, FillingTheTypeListsTwiceListsEachTypeOnceAndSelectsTheFirst)
{
    const std::vector<LibraryProduct> products{{kOther, kOtherName}, {99, "Drevo"}, {kType, kTypeName}};
    mixer->FillLibTypeLists(products, Manufacturer());
    mixer->FillLibTypeLists(products, Manufacturer());
    EXPECT_EQ(Keys(mixer->selectPresetLibType.entries), (std::vector<int>{kOther, 99, kType}));
    EXPECT_EQ(Keys(mixer->selectSpeakerLibType.entries), (std::vector<int>{kOther, kType}));
    EXPECT_EQ(mixer->selectPresetLibType.selected, 0);
    EXPECT_EQ(mixer->selectSpeakerLibType.selected, 0);

    LibraryAccess user; // the speaker setting is off by default
    mixer->FillLibTypeLists(products, user);
    EXPECT_EQ(mixer->selectPresetLibType.entries.size(), 3u);
    EXPECT_TRUE(mixer->selectSpeakerLibType.entries.empty());
    EXPECT_EQ(mixer->selectSpeakerLibType.selected, -1);
}

// --- the device lists ----------------------------------------------------------------

TEST_F(LibraryMixerDevicesTest, DeviceListsHoldTheRealDevicesByIdInSystemOrder)
{
    source.Add(11, "Stage L", kType, kTypeName, true, true);
    source.Add(12, "Offline", kType, kTypeName, false, true);
    source.Add(13, "Fill", kOther, kOtherName, true, false);
    Open();
    const MixerDevicePane& presets = mixer->LibMixerPresetDeviceRight;
    EXPECT_EQ(presets.devices, (std::vector<std::string>{"Stage L", "Fill"}));
    EXPECT_EQ(presets.deviceIds, (std::vector<int>{11, 13}));
    EXPECT_EQ(presets.selected, -1);
    EXPECT_TRUE(presets.editable);
    const MixerDevicePane& speakers = mixer->LibMixerSpeakerDeviceRight;
    EXPECT_EQ(speakers.devices, std::vector<std::string>{"Stage L"});
    EXPECT_EQ(speakers.deviceIds, std::vector<int>{11});

    // A second opening lists the same, not twice as much.
    mixer->ResetLibraryMixer();
    Open();
    EXPECT_EQ(presets.deviceIds, (std::vector<int>{11, 13}));
    EXPECT_EQ(speakers.deviceIds, std::vector<int>{11});
}

TEST_F(LibraryMixerDevicesTest, WithoutAQualifyingDeviceThePlaceholderIsShownAndCannotBeChanged)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string preset, speaker;
    };
    const Case cases[] = {
        {"no device", [] {}, "No Real Device Available", "No Real Device Available"},
        {"virtual devices only", [this] { source.Add(5, "Virtual", kType, kTypeName, false, true); },
         "No Real Device Available", "No Real Device With Speaker Lib"},
    };
    for (const Case& c : cases) {
        source.devices.clear();
        c.setUp();
        mixer->ResetLibraryMixer();
        Open();
        for (auto [pane, text] : {std::pair{&mixer->LibMixerPresetDeviceRight, c.preset},
                                  std::pair{&mixer->LibMixerSpeakerDeviceRight, c.speaker}}) {
            EXPECT_EQ(pane->devices, std::vector<std::string>{text}) << c.what;
            EXPECT_EQ(pane->selected, 0) << c.what;
            EXPECT_FALSE(pane->editable) << c.what;
            EXPECT_TRUE(pane->deviceIds.empty()) << c.what;
        }
        // Choosing the placeholder reads nothing.
        Choose(0);
        Choose(0, true);
        EXPECT_TRUE(source.reads.empty()) << c.what;
    }
}

TEST_F(LibraryMixerDevicesTest, TwoDevicesOfOneNameAreToldApartAndEachReadsItself)
{
    source.Add(21, "Twin", kType, kTypeName);
    source.Add(22, "Twin", kType, kTypeName);
    source.libraries[22] = LibraryOfSlots({{0, "Dev_Set"}, {1, "second"}});
    Open();
    EXPECT_EQ(mixer->LibMixerPresetDeviceRight.devices,
              (std::vector<std::string>{"Twin (127.1.82.21)", "Twin (127.1.82.22)"}));
    Choose(1);
    ASSERT_EQ(source.reads.size(), 1u);
    EXPECT_EQ(source.reads[0], std::make_pair(22, false));
    EXPECT_EQ(mixer->LibMixerPresetDeviceRight.Info_Dev_devid, "22");
    EXPECT_EQ(mixer->LibMixerPresetDeviceRight.Info_Dev_IP, "127.1.82.22");
}

// --- reading a device -----------------------------------------------------------------

TEST_F(LibraryMixerDevicesTest, ADeviceOfAnotherTypeEmptiesTheAuxiliarySideWithTheTypeMessage)
{
    struct Case {
        const char* what;
        int type;
        std::string name;
    };
    const Case cases[] = {{"other id and name", kOther, kOtherName},
                          {"same name, other id", kOther, kTypeName},
                          {"same id, other name", kType, kOtherName}};
    for (const Case& c : cases) {
        source.devices.clear();
        source.Add(31, "Odd", c.type, c.name, true, true);
        source.libraries[31] = LibraryOfSlots({{0, "Dev_Set"}, {1, "x"}});
        mixer->ResetLibraryMixer();
        Open();
        // Something on the auxiliary side before the choice.
        mixer->secondPresetLibrary = LibraryOfSlots({{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}});
        mixer->ShowLibraryInMixer(mixer->secondPresetLibrary, false, false);
        prompts.boxes.clear();
        source.reads.clear();

        Choose(0);
        EXPECT_EQ(prompts.boxes, std::vector<std::string>{kTypeMessage}) << c.what;
        EXPECT_TRUE(source.reads.empty()) << c.what;
        EXPECT_EQ(mixer->secondPresetLibrary.GetCount(), 4) << c.what; // the main type's empty slots
        EXPECT_EQ(Names(mixer->PresetArrayRight), std::vector<std::string>(4)) << c.what;
        EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Name, "PresetLib") << c.what;

        prompts.boxes.clear();
        Choose(0, true);
        EXPECT_EQ(prompts.boxes, std::vector<std::string>{kTypeMessage}) << c.what;
        EXPECT_TRUE(source.reads.empty()) << c.what;
    }
}

TEST_F(LibraryMixerDevicesTest, ASuccessfulReadFillsTheAuxiliaryLibraryAndTheDevicePane)
{
    source.Add(41, "Main Hall", kType, kTypeName, true, true);
    source.libraries[41] = LibraryOfSlots({{0, "Dev_Set"}, {1, "Rock"}, {2, ""}, {3, "Speech"}});
    Open();
    Choose(0);
    ASSERT_EQ(source.reads, (std::vector<std::pair<int, bool>>{{41, false}}));
    EXPECT_EQ(mixer->secondPresetLibrary.GetCount(), 4);
    EXPECT_EQ(Names(mixer->PresetArrayRight), (std::vector<std::string>{"Dev_Set", "Rock", "NoName", "Speech"}));
    EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Name, "Lib-Main Hall");
    EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Version, "7");
    const MixerDevicePane& pane = mixer->LibMixerPresetDeviceRight;
    EXPECT_EQ(pane.Info_Dev_Type, kTypeName);
    EXPECT_EQ(pane.Info_Dev_Name, "Main Hall");
    EXPECT_EQ(pane.Info_Dev_IP, "127.1.82.41");
    EXPECT_EQ(pane.Info_Dev_devid, "41");
    // The main side is not touched.
    EXPECT_EQ(Names(mixer->PresetArrayLeft), std::vector<std::string>(4));
    EXPECT_EQ(mixer->mainPresetLibrary.title, "PresetLib");

    // The speaker tab names the speaker library the device keeps.
    source.libraries[41] = LibraryOfSlots({{4, "Top"}, {5, "Sub"}});
    Choose(0, true);
    EXPECT_EQ(Names(mixer->SpeakerArrayRight), (std::vector<std::string>{"Top", "Sub"}));
    EXPECT_EQ(mixer->LibMixerSpeakerRight.Info_Lib_Name, "Spk-Main Hall");
    EXPECT_EQ(mixer->LibMixerSpeakerRight.Info_Lib_Version, "3");
    EXPECT_EQ(mixer->LibMixerSpeakerDeviceRight.Info_Dev_Name, "Main Hall");
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(LibraryMixerDevicesTest, SlotNumbersBeyondTheRowsOrNegativeAreIgnored)
{
    source.Add(51, "Odd Slots", kType, kTypeName);
    source.libraries[51] = LibraryOfSlots({{0, "Dev_Set"}, {9, "far"}, {-1, "negative"}, {2, "two"}});
    Open();
    Choose(0);
    EXPECT_EQ(Names(mixer->PresetArrayRight), (std::vector<std::string>{"Dev_Set", "", "two", ""}));
}

TEST_F(LibraryMixerDevicesTest, AFailedOrEmptyReadLeavesTheEmptyLibraryAndTheDeviceFields)
{
    source.Add(61, "Good", kType, kTypeName);
    source.Add(62, "Bad", kType, kTypeName);
    source.libraries[61] = LibraryOfSlots({{0, "Dev_Set"}, {1, "one"}});
    Open();
    Choose(0);
    ASSERT_EQ(mixer->LibMixerPresetDeviceRight.Info_Dev_Name, "Good");

    for (int result : {-4, 0}) { // a failure; a device that returns no slot
        source.result = result;
        Choose(1);
        EXPECT_EQ(mixer->secondPresetLibrary.GetCount(), 4) << result;
        EXPECT_EQ(Names(mixer->PresetArrayRight), std::vector<std::string>(4)) << result;
        EXPECT_EQ(mixer->LibMixerPresetDeviceRight.Info_Dev_Name, "Good") << result;
        EXPECT_EQ(mixer->LibMixerPresetDeviceRight.Info_Dev_devid, "61") << result;
    }
}

TEST_F(LibraryMixerDevicesTest, ADeviceGoneSinceTheOpeningIsNotRead)
{
    source.Add(71, "Leaving", kType, kTypeName);
    Open();
    source.devices.clear();
    Choose(0);
    EXPECT_TRUE(source.reads.empty());
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(LibraryMixerDevicesTest, WhileAReadRunsAnotherChoiceIsRefused)
{
    source.Add(81, "First", kType, kTypeName, true, true);
    source.Add(82, "Second", kType, kTypeName, true, true);
    source.libraries[81] = LibraryOfSlots({{0, "Dev_Set"}, {1, "first"}});
    Open();
    source.during = [this] {
        source.during = nullptr;
        EXPECT_TRUE(mixer->IsDeviceReadRunning());
        Choose(1);       // the other device of the same pane
        Choose(0, true); // a device of the other pane
        EXPECT_EQ(mixer->LibMixerPresetDeviceRight.selected, 0);
        EXPECT_EQ(mixer->LibMixerSpeakerDeviceRight.selected, -1);
    };
    Choose(0);
    EXPECT_EQ(source.reads, (std::vector<std::pair<int, bool>>{{81, false}}));
    EXPECT_FALSE(mixer->IsDeviceReadRunning());
    EXPECT_EQ(Names(mixer->PresetArrayRight), (std::vector<std::string>{"Dev_Set", "first"}));
    // Once it has ended, the next choice reads.
    Choose(1);
    EXPECT_EQ(source.reads.size(), 2u);
}

TEST_F(LibraryMixerDevicesTest, AReadTheClosingOvertookIsDropped)
{
    source.Add(91, "Slow", kType, kTypeName);
    source.libraries[91] = LibraryOfSlots({{0, "Dev_Set"}, {1, "late"}});
    Open();
    source.during = [this] { mixer->ResetLibraryMixer(); };
    Choose(0);
    EXPECT_EQ(mixer->secondPresetLibrary.GetCount(), 0);
    EXPECT_EQ(mixer->PresetArrayRight.RowCount(), 0);
    EXPECT_TRUE(mixer->LibMixerPresetDeviceRight.Info_Dev_Name.empty());
    EXPECT_TRUE(mixer->LibMixerPresetDeviceRight.devices.empty());
}

} // namespace librarymixerdevices
