// The library mixer's imports over the sample installation's object lists:
// whole library files into the main and the auxiliary side (type checks,
// slot numbers against the type's slot counts, a main side that takes a
// library whole or not at all), single preset, speaker and setting files into
// a main slot, rows dragged onto the main list (the device-setting rule, the
// slot limit, the progress display) and the default entries.

#include "LibraryEditorFixture.h"

#include "library/LibraryMixer.h"
#include "model/ObjectKey.h"

#include <set>

namespace librarymixerimport {

using namespace libtest;

constexpr int kA = 130;      // 11 presets, 8 speakers
constexpr int kB = 131;      // 16 presets, 4 speakers
constexpr int kNoList = 132; // installed, but no object list
const std::string kAName = "Mix-A";
const std::string kBName = "Mix-B";

class MixerPrompts : public LibraryMixerPrompts {
public:
    void Exclamation(const std::string& text) override { boxes.push_back(text); }
    void PromptOK(const std::string& text) override { boxes.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        boxes.push_back(text);
        return true;
    }
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec& spec) override
    {
        specs.push_back(spec);
        if (files.empty())
            return std::nullopt;
        fs::path p = files.front();
        files.pop_front();
        return p;
    }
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

    std::vector<std::string> boxes;
    std::vector<LibraryFileSpec> specs;
    std::deque<fs::path> files;
};

class LibraryMixerImportTest : public LibraryEditorTest {
protected:
    LibraryMixerImportTest()
    {
        AddType(kA, kAName, 10, 8);
        AddType(kB, kBName, 15, 4);
        value = FirstKey(Template(kType), IsPresetOnly);
        LibraryContext c = Context();
        mixer = std::make_unique<LibraryMixer>(std::move(c), boxes);
        installed = {{kAName, kA}, {kBName, kB}, {"NoList", kNoList}};
        mixer->importHost.productInstalled = [this](const std::string& n, int t) {
            return installed.count({n, t}) > 0;
        };
        mixer->importHost.showProgress = [this](int total, const std::string& text) {
            progress.push_back("show " + std::to_string(total) + " " + text);
        };
        mixer->importHost.setProgress = [this](int pos, int total, const std::string& text) {
            progress.push_back("set " + std::to_string(pos) + "/" + std::to_string(total) + " " + text);
        };
        mixer->importHost.closeProgress = [this] { progress.push_back("close"); };
        mixer->selectPresetLibType.entries = {{kA, kAName}, {kB, kBName}};
        mixer->selectSpeakerLibType.entries = {{kA, kAName}, {kB, kBName}};
        SetMainType(kA, kAName);
    }

    void AddType(int type, const std::string& name, int lastPreset, int speakers)
    {
        auto list = std::make_unique<ObjectList>(Template(kType));
        list->type = type;
        list->name = name;
        list->FindT<int>(ObjectKey::Make(5, 4))->data = {0, lastPreset};
        list->FindT<int>(ObjectKey::Make(5, 5))->data = {speakers};
        templates.Add(static_cast<uint32_t>(type), std::move(list));
    }

    // Both kinds' main type, with both libraries of each kind empty.
    void SetMainType(int type, const std::string& name)
    {
        mixer->mainPresetType = {name, type};
        mixer->mainSpeakerType = {name, type};
        for (bool speaker : {false, true})
            for (bool main : {true, false})
                speaker ? mixer->SetMixerSpeakerLib(main) : mixer->SetMixerPresetLib(main);
    }

    // A slot list of a type as a file holds it: the template's objects with
    // `v` as the test value, its number in the comment.
    ObjectList SlotList(int number, const std::string& name2, int v, int type = kA,
                        const std::string& typeName = kAName)
    {
        ObjectList list = *templates.Find(static_cast<uint32_t>(kType));
        list.type = type;
        list.name = typeName;
        list.name2 = name2;
        list.comment = number == INT_MIN ? std::string() : SlotDescriptor::Write(number, "", "");
        list.FindT<int>(value)->data = {v};
        return list;
    }
    // A library text with slots numbered `numbers` (value 100 + number).
    std::string LibraryText(const std::vector<int>& numbers, int type = kA, const std::string& typeName = kAName)
    {
        DeviceObjectMap map;
        map.title = "Imported";
        map.version = "3";
        map.comment = "from file";
        map.intern_version = "LIB_A";
        for (int n : numbers)
            map.Add(static_cast<uint32_t>(type),
                    std::make_unique<ObjectList>(SlotList(n, "slot" + std::to_string(n), 100 + n, type, typeName)));
        return WriteObjectListFile(map, 0xFFFFFFFFu, false);
    }
    fs::path SingleFile(const std::string& file, const std::string& name2, int v, int type = kA,
                        const std::string& typeName = kAName)
    {
        return WriteFile(file, WriteObjectList(SlotList(0, name2, v, type, typeName), 0xFFFFFFFFu, false, false));
    }

    static std::vector<std::string> Names(const MixerList& list)
    {
        std::vector<std::string> out;
        for (const MixerRow& r : list.rows)
            out.push_back(r.name);
        return out;
    }
    int Value(const DeviceObjectMap& lib, int slot) const
    {
        if (slot >= lib.GetCount())
            return INT_MIN;
        return IntValue(lib[slot], value);
    }
    // How many slots hold objects.
    static int Filled(const DeviceObjectMap& lib)
    {
        int n = 0;
        for (int i = 0; i < lib.GetCount(); ++i)
            n += lib[i].GetCount() > 0;
        return n;
    }

    MixerPrompts boxes;
    std::unique_ptr<LibraryMixer> mixer;
    std::set<std::pair<std::string, int>> installed;
    std::vector<std::string> progress;
    uint32_t value = 0;
};

// --- whole libraries ------------------------------------------------------------------

TEST_F(LibraryMixerImportTest, LibraryTextsGiveTheirCodesAndLeaveTheLibrariesAsTheyShould)
{
    struct Case {
        const char* what;
        std::string text;
        bool main;
        bool speaker;
        int result;
        int placed; // slots filled on the side afterwards
        const char* box;
    };
    const Case cases[] = {
        {"aux, all slots of the type", LibraryText({0, 1, 2, 10}), false, false, 0, 4, nullptr},
        {"aux, another type", LibraryText({0, 1}, kB, kBName), false, false, -2, 0,
         "Preset Library Type does not match Main Lib type. Import or select same type for the Main Library"},
        {"aux speakers, another type", LibraryText({16, 17}, kB, kBName), false, true, -2, 0,
         "Speaker Library Type does not match Main Lib type. Import or select same type for the Main Library"},
        {"aux, numbered 0 to 11 with 11 presets", LibraryText({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), false, false, -1,
         11, nullptr},
        {"aux, a slot without a number", LibraryText({1, INT_MIN, 3}), false, false, -2, 1, nullptr},
        {"aux, speakers 11 to 18", LibraryText({11, 12, 13, 14, 15, 16, 17, 18}), false, true, 0, 8, nullptr},
        {"aux, speaker 10 is a preset number", LibraryText({11, 10}), false, true, -1, 1, nullptr},
        {"aux, not a library", "no xml at all", false, false, -1, 0, nullptr},
        {"aux, type not installed", LibraryText({1}, 140, "Ghost"), false, false, -2, 0, nullptr},
        {"aux, same name other id", LibraryText({1}, kB, kAName), false, false, -2, 0, nullptr},
        {"aux, installed type without object list", LibraryText({1}, kNoList, "NoList"), false, false, -3, 0, nullptr},
        {"main, numbered 0 to 11 with 11 presets", LibraryText({0, 1, 2, 11}), true, false, -1, 0,
         "Preset Library could not be imported. The Main Library is unchanged"},
        {"main, type not installed", LibraryText({1}, 140, "Ghost"), true, false, -2, 0,
         "Preset Library could not be imported. The Main Library is unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMainType(kA, kAName);
        boxes.boxes.clear();
        EXPECT_EQ(mixer->ImportPresetLibMixerCB(c.text, c.main, c.speaker), c.result);
        const DeviceObjectMap& lib = mixer->Library(c.speaker, c.main);
        EXPECT_EQ(Filled(lib), c.placed);
        EXPECT_EQ(lib.GetCount(), c.speaker ? 8 : 11); // always the main type's size
        EXPECT_EQ(mixer->mainPresetType.id, kA);
        if (c.box)
            EXPECT_EQ(boxes.boxes, std::vector<std::string>{c.box});
        else
            EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    }
}

TEST_F(LibraryMixerImportTest, PresetsPlaceBySlotNumberWithTheFilesValues)
{
    ASSERT_EQ(mixer->ImportPresetLibMixerCB(LibraryText({0, 7, 3}), false, false), 0);
    const DeviceObjectMap& lib = mixer->secondPresetLibrary;
    EXPECT_EQ(Value(lib, 0), 100);
    EXPECT_EQ(Value(lib, 3), 103);
    EXPECT_EQ(Value(lib, 7), 107);
    EXPECT_EQ(lib[5].GetCount(), 0);
    // Every placed slot holds the type's objects, not only those the file had.
    EXPECT_EQ(lib[3].GetCount(), templates.Find(kA)->GetCount());
    EXPECT_EQ(lib.title, "Imported");
    EXPECT_EQ(lib.version, "3");
    EXPECT_EQ(mixer->PresetArrayRight.rows[7].name, "slot7");
    EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Name, "Imported");
}

TEST_F(LibraryMixerImportTest, SpeakerNumbersStartAfterThePresets)
{
    ASSERT_EQ(mixer->ImportPresetLibMixerCB(LibraryText({11, 18, 14}), false, true), 0);
    const DeviceObjectMap& lib = mixer->secondSpeakerLibrary;
    EXPECT_EQ(Value(lib, 0), 111);
    EXPECT_EQ(Value(lib, 7), 118);
    EXPECT_EQ(Value(lib, 3), 114);
    EXPECT_EQ(mixer->SpeakerArrayRight.rows[0].number, 11);
    EXPECT_EQ(mixer->SpeakerArrayRight.rows[7].name, "slot18");
}

TEST_F(LibraryMixerImportTest, MainSideTakesAnotherTypeWholeWithItsSlotCount)
{
    mixer->secondPresetLibrary[2] = SlotList(2, "old aux", 5);
    ASSERT_EQ(mixer->ImportPresetLibMixerCB(LibraryText({0, 15, 12}, kB, kBName), true, false), 0);
    EXPECT_EQ(mixer->mainPresetType.id, kB);
    EXPECT_EQ(mixer->mainPresetType.name, kBName);
    EXPECT_EQ(mixer->selectPresetLibType.selected, 1);
    EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 16);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 15), 115);
    EXPECT_EQ(mixer->PresetArrayLeft.RowCount(), 16);
    EXPECT_EQ(mixer->PresetArrayLeft.rows[12].name, "slot12");
    EXPECT_EQ(mixer->LibMixerPresetLeft.Info_Lib_Type, kBName);
    // The auxiliary side follows the main type: empty, of the new size.
    EXPECT_EQ(mixer->secondPresetLibrary.GetCount(), 16);
    EXPECT_EQ(Filled(mixer->secondPresetLibrary), 0);
    // The speaker kind keeps its own type.
    EXPECT_EQ(mixer->mainSpeakerType.id, kA);
}

TEST_F(LibraryMixerImportTest, MainSideThatDoesNotFitKeepsTypeAndLibrary)
{
    mixer->mainPresetLibrary[4] = SlotList(4, "kept", 44);
    mixer->PresetArrayLeft.rows[4].name = "kept";
    // Slot 15 fits kB (16 presets); 16 does not: nothing may change, and no
    // write may land past the 11 slots of the old type.
    EXPECT_EQ(mixer->ImportPresetLibMixerCB(LibraryText({1, 15, 16}, kB, kBName), true, false), -1);
    EXPECT_EQ(mixer->mainPresetType.id, kA);
    EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 11);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 4), 44);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 1), INT_MIN);
    EXPECT_EQ(mixer->PresetArrayLeft.rows[4].name, "kept");
    EXPECT_EQ(mixer->secondPresetLibrary.GetCount(), 11);
}

TEST_F(LibraryMixerImportTest, LibraryFilesAreReadByTheirExactEndingAndAccessLevel)
{
    const std::string text = LibraryText({1, 2});
    const fs::path enc = WriteFile("lib.cdlb", text);
    const fs::path plain = WriteFile("lib.dlb", text);
    std::string encBytes;
    CryptClass2::CryptData(encBytes, text, kKey);
    const fs::path upper = dir / "lib.CDLB";
    std::ofstream(upper, std::ios::binary) << encBytes;
    const fs::path empty = WriteFile("empty.cdlb", "");
    struct Case {
        fs::path path;
        bool manufacturer;
        int result;
    };
    const Case cases[] = {
        {enc, false, 0},    {enc, true, 0},    {plain, false, -1}, {plain, true, 0},
        {upper, false, -1}, {upper, true, -1}, {empty, true, -1},  {dir / "missing.cdlb", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string() + (c.manufacturer ? " manufacturer" : " user"));
        SetMainType(kA, kAName);
        manufacturer = c.manufacturer;
        EXPECT_EQ(mixer->ReadPresetLibFileForLib(c.path, false), c.result);
        EXPECT_EQ(Filled(mixer->secondPresetLibrary), c.result == 0 ? 2 : 0);
    }
    // A speaker library by its own ending.
    SetMainType(kA, kAName);
    manufacturer = false;
    EXPECT_EQ(mixer->ReadSpeakerLibFileForLib(WriteFile("spk.cslb", LibraryText({12})), true), 0);
    EXPECT_EQ(Value(mixer->mainSpeakerLibrary, 1), 112);
}

// --- single files --------------------------------------------------------------------------

TEST_F(LibraryMixerImportTest, SingleFilesGoToTheirMainSlot)
{
    struct Case {
        const char* what;
        fs::path path;
        int slot;
        bool speaker;
        bool manufacturer;
        int result;
        int filledSlot; // -1: nothing changes
        std::string name;
    };
    std::string encBytes;
    CryptClass2::CryptData(encBytes, WriteObjectList(SlotList(0, "x", 1), 0xFFFFFFFFu, false, false), kKey);
    std::ofstream(dir / "upper.CPRS", std::ios::binary) << encBytes;
    const Case cases[] = {
        {"enciphered preset", SingleFile("live.cprs", "Live", 7), 3, false, false, 0, 3, "Live"},
        {"plain preset, manufacturer", SingleFile("live.prs", "Live", 7), 3, false, true, 0, 3, "Live"},
        {"plain preset below it", SingleFile("live.prs", "Live", 7), 3, false, false, -1, -1, ""},
        {"no head name: the file title", SingleFile("Front Fill.cprs", "", 7), 2, false, false, 0, 2, "Front Fill"},
        {"slot 20 of 11", SingleFile("live.cprs", "Live", 7), 20, false, false, 0, -1, ""},
        {"negative slot", SingleFile("live.cprs", "Live", 7), -1, false, false, 0, -1, ""},
        {"not an object list", WriteFile("bad.cprs", "<root><objectlist"), 3, false, false, -3, -1, ""},
        {"upper-case ending is plain", dir / "upper.CPRS", 3, false, true, -3, -1, ""},
        {"empty file", WriteFile("none.cprs", ""), 3, false, false, -1, -1, ""},
        {"preset of another type", SingleFile("b.cprs", "B", 7, kB, kBName), 3, false, false, -4, -1, ""},
        {"speaker", SingleFile("sp.cspk", "Sp", 7), 7, true, false, 0, 7, "Sp"},
        {"speaker of another type", SingleFile("sb.cspk", "Sb", 7, kB, kBName), 2, true, false, -4, -1, ""},
        {"speaker past S", SingleFile("sp.cspk", "Sp", 7), 8, true, false, 0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMainType(kA, kAName);
        manufacturer = c.manufacturer;
        const int r =
            c.speaker ? mixer->ReadSpeakerFileForLib(c.path, c.slot) : mixer->ReadPresetFileForLib(c.path, c.slot);
        EXPECT_EQ(r, c.result);
        const DeviceObjectMap& lib = mixer->Library(c.speaker, true);
        EXPECT_EQ(Filled(lib), c.filledSlot < 0 ? 0 : 1);
        if (c.filledSlot >= 0) {
            EXPECT_EQ(Value(lib, c.filledSlot), 7);
            EXPECT_EQ(mixer->List(c.speaker, true).rows[static_cast<size_t>(c.filledSlot)].name, c.name);
        }
    }
}

TEST_F(LibraryMixerImportTest, SettingFileAlwaysGoesToSlotZeroAfterTheTypeCheck)
{
    manufacturer = false;
    EXPECT_EQ(mixer->ReadSettingFileForLib(SingleFile("b.cset", "B", 9, kB, kBName)), 0);
    EXPECT_EQ(Filled(mixer->mainPresetLibrary), 0);
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Device Type does not match"});
    EXPECT_EQ(mixer->ReadSettingFileForLib(SingleFile("a.cset", "Setting", 9)), 0);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 0), 9);
    EXPECT_EQ(mixer->PresetArrayLeft.rows[0].name, "Setting");
    // A preset file's ending is not a setting's.
    EXPECT_EQ(mixer->ReadSettingFileForLib(SingleFile("a.cprs", "P", 1)), -1);
}

// --- dragged rows --------------------------------------------------------------------------

TEST_F(LibraryMixerImportTest, DeviceSettingRowsOnlyExchangeWithSlotZero)
{
    struct Case {
        bool fromMain;
        int source;
        int target;
        bool copied;
    };
    const Case cases[] = {
        {false, 0, 0, true}, {false, 0, 3, false}, {false, 3, 0, false}, {false, 3, 5, true},
        {true, 0, 0, false}, {true, 0, 3, false},  {true, 3, 0, false},  {true, 3, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fromMain ? "main " : "aux ") + std::to_string(c.source) + " -> " +
                     std::to_string(c.target));
        SetMainType(kA, kAName);
        mixer->Library(false, c.fromMain)[c.source] = SlotList(c.source, "src", 50);
        LogCapture log;
        mixer->WriteDropPresetMixerLeft({c.source}, {"src"}, c.target, c.fromMain);
        const bool itself = c.fromMain && c.source == c.target;
        EXPECT_EQ(Value(mixer->mainPresetLibrary, c.target), c.copied || itself ? 50 : INT_MIN);
        EXPECT_EQ(log.With("Device Setting(Preset0) can not be copied").size(), c.copied ? 0u : 1u);
    }
}

TEST_F(LibraryMixerImportTest, SixRowsPastTheLimitCopyFourWithProgressFourRowsWithout)
{
    for (int s = 1; s <= 6; ++s)
        mixer->secondPresetLibrary[s] = SlotList(s, "n" + std::to_string(s), 60 + s);
    LogCapture log;
    // Targets 7..12 of 11 slots: 11 and 12 lie past the limit.
    mixer->WriteDropPresetMixerLeft({1, 2, 3, 4, 5, 6}, {"n1", "n2", "n3", "n4", "n5", "n6"}, 7, false);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 7), 61);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 10), 64);
    EXPECT_EQ(Filled(mixer->mainPresetLibrary), 4);
    EXPECT_EQ(mixer->PresetArrayLeft.rows[10].name, "n4");
    EXPECT_EQ(log.With("Orvilla3::WriteDropPresetMixerLeft: Max Preset reached").size(), 2u);
    EXPECT_EQ(progress, (std::vector<std::string>{"show 6 Copying Preset to Main Library...",
                                                  "set 1/6 Copying Preset  1  To Main Lib Preset 7 ",
                                                  "set 2/6 Copying Preset  2  To Main Lib Preset 8 ",
                                                  "set 3/6 Copying Preset  3  To Main Lib Preset 9 ",
                                                  "set 4/6 Copying Preset  4  To Main Lib Preset 10 ", "close"}));
    // The source slots stay, and each copy is a list of its own.
    EXPECT_EQ(Value(mixer->secondPresetLibrary, 1), 61);
    mixer->mainPresetLibrary[7].FindT<int>(value)->data = {1};
    EXPECT_EQ(Value(mixer->secondPresetLibrary, 1), 61);

    progress.clear();
    mixer->WriteDropPresetMixerLeft({1, 2, 3, 4}, {"n1", "n2", "n3", "n4"}, 1, false);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 4), 64);
    EXPECT_TRUE(progress.empty());
}

TEST_F(LibraryMixerImportTest, DraggedRowsSkipEmptySourcesAndOtherTypes)
{
    mixer->secondPresetLibrary[2] = SlotList(2, "b", 70, kB, kBName);
    mixer->secondPresetLibrary[3] = SlotList(3, "a", 71);
    LogCapture log;
    mixer->WriteDropPresetMixerLeft({-1, 1, 2, 3}, {"x", "", "b", "a"}, 1, false);
    EXPECT_EQ(log.With("Orvilla3::WriteDropPresetMixerLeft: Empty Source").size(), 2u);
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Device Type does not match"});
    EXPECT_EQ(Filled(mixer->mainPresetLibrary), 1);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 4), 71);
    // Within the main list a row copies onto another row.
    mixer->WriteDropPresetMixerLeft({4}, {"a"}, 6, true);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 6), 71);
}

TEST_F(LibraryMixerImportTest, SpeakerRowsCountFromThePresetSlots)
{
    for (int k = 0; k < 8; ++k)
        mixer->secondSpeakerLibrary[k] = SlotList(11 + k, "s" + std::to_string(k), 80 + k);
    LogCapture log;
    // Speakers 12 and 13 (slots 1, 2) onto rows 6, 7; then 7 would be row 8 of 8.
    mixer->WriteDropSpeakerMixerLeft({12, 13, 14}, {"s1", "s2", "s3"}, 6, false);
    EXPECT_EQ(Value(mixer->mainSpeakerLibrary, 6), 81);
    EXPECT_EQ(Value(mixer->mainSpeakerLibrary, 7), 82);
    EXPECT_EQ(mixer->SpeakerArrayLeft.rows[7].name, "s2");
    EXPECT_EQ(log.With("Orvilla3::WriteDropSpeakerMixerLeft: Max Speaker reached").size(), 1u);
    // A number below the speakers ends the copy, progress closed as at the end.
    mixer->WriteDropSpeakerMixerLeft({11, 12, 5, 13, 14}, {"a", "b", "c", "d", "e"}, 0, false);
    EXPECT_EQ(Value(mixer->mainSpeakerLibrary, 0), 80);
    EXPECT_EQ(Value(mixer->mainSpeakerLibrary, 1), 81);
    EXPECT_EQ(Value(mixer->mainSpeakerLibrary, 3), INT_MIN);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "show 5 Copying Speaker to Main Library...");
    EXPECT_EQ(progress[1], "set 1/5 Copying Speaker  11  To Main Lib Speaker 11 ");
    EXPECT_EQ(progress.back(), "close");
}

// --- the buttons ----------------------------------------------------------------------------

TEST_F(LibraryMixerImportTest, FileDialogsOfferPlainFilesAtTheManufacturerLevelOnly)
{
    struct Case {
        std::function<void()> press;
        const char* title;
        const char* typeName;
        const char* user;
        const char* maker;
    };
    const Case cases[] = {
        {[this] { mixer->ImportLibraryFileLibMixer(true, false); }, "Open Preset Library from", "Library File",
         "*.cdlb", "*.dlb *.cdlb"},
        {[this] { mixer->ImportLibraryFileLibMixer(false, true); }, "Open Speaker Library from", "Library File",
         "*.cslb", "*.slb *.cslb"},
        {[this] { mixer->ImportPresetFileLibMixer(); }, "Open Preset from", "Preset File", "*.cprs", "*.prs *.cprs"},
        {[this] { mixer->ImportSpeakerFileLibMixer(); }, "Open Speaker from", "Speaker File", "*.cspk", "*.spk *.cspk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        for (bool maker : {false, true}) {
            manufacturer = maker;
            boxes.specs.clear();
            c.press(); // cancelled: nothing changes
            ASSERT_EQ(boxes.specs.size(), 1u);
            EXPECT_EQ(boxes.specs[0].title, c.title);
            EXPECT_EQ(boxes.specs[0].typeName, c.typeName);
            EXPECT_EQ(boxes.specs[0].patterns, maker ? c.maker : c.user);
            EXPECT_EQ(boxes.specs[0].folder, dir);
        }
    }
    EXPECT_EQ(Filled(mixer->mainPresetLibrary) + Filled(mixer->mainSpeakerLibrary), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LibraryMixerImportTest, TypedPlainNameIsRefusedBelowTheManufacturerLevel)
{
    manufacturer = false;
    boxes.files = {WriteFile("lib.dlb", LibraryText({1}))};
    mixer->ImportLibraryFileLibMixer(true, false);
    EXPECT_EQ(Filled(mixer->mainPresetLibrary), 0);
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Plain files can be opened at the Manufacturer level only"});
}

TEST_F(LibraryMixerImportTest, DefaultPresetFillsOnlyEmptyUnnamedSlotsEachWithItsOwnCopy)
{
    mixer->PresetArrayLeft.rows[4].name = "named4";
    mixer->PresetArrayLeft.rows[9].name = "named9";
    mixer->mainPresetLibrary[4] = SlotList(4, "named4", 4);
    // A slot whose name was cleared but that still holds objects stays.
    mixer->mainPresetLibrary[6] = SlotList(6, "", 6);
    boxes.files = {SingleFile("Default.cprs", "", 33)};
    manufacturer = false;
    mixer->ImportPresetFileLibMixer();

    std::vector<std::string> want(11, "Default");
    want[0] = "";
    want[4] = "named4";
    want[6] = "";
    want[9] = "named9";
    EXPECT_EQ(Names(mixer->PresetArrayLeft), want);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 0), INT_MIN);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 4), 4);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 6), 6);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 1), 33);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 10), 33);
    mixer->mainPresetLibrary[1].FindT<int>(value)->data = {1};
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 2), 33);
}

TEST_F(LibraryMixerImportTest, DefaultSpeakerAlsoFillsSlotZeroAndChecksTheType)
{
    boxes.files = {SingleFile("b.cspk", "B", 3, kB, kBName), SingleFile("sp.cspk", "Spk", 3)};
    mixer->ImportSpeakerFileLibMixer();
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Device Type does not match"});
    EXPECT_EQ(Filled(mixer->mainSpeakerLibrary), 0);
    mixer->ImportSpeakerFileLibMixer();
    EXPECT_EQ(Filled(mixer->mainSpeakerLibrary), 8);
    EXPECT_EQ(mixer->SpeakerArrayLeft.rows[0].name, "Spk");

    boxes.boxes.clear();
    boxes.files = {WriteFile("bad.cprs", "<root>")};
    mixer->ImportPresetFileLibMixer();
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Invalid XML"});
}

} // namespace librarymixerimport
