// Assembling and writing a library in the mixer: rows and files dropped on
// the slot lists (acting only once released), the export of the main library
// (the emptiness check, the stamped heads, the object filter, plain or
// enciphered files that load back), and clearing selected slots.

#include "LibraryEditorFixture.h"

#include "library/LibraryMixer.h"
#include "model/ObjectKey.h"

#include <map>
#include <set>

namespace {

using namespace libtest;

constexpr int kA = 130;      // 11 presets, 8 speakers
constexpr int kB = 131;      // 16 presets, 4 speakers
constexpr int kSingle = 133; // only the device setting
const std::string kAName = "Mix-A";
const std::string kBName = "Mix-B";

class TitledPrompts : public LibraryMixerPrompts {
public:
    void Exclamation(const std::string& text) override { boxes.push_back(text); }
    void PromptOK(const std::string& text) override { boxes.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        boxes.push_back(text);
        return true;
    }
    std::optional<fs::path> ChooseFile(const LibraryFileSpec& spec) override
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
    int AskTitled(const std::string& title, Icon icon, const std::string& text,
                  const std::vector<std::string>& buttons) override
    {
        std::string line = title + (icon == Icon::Exclamation ? " [!] " : " [i] ") + text + " |";
        for (const std::string& b : buttons)
            line += " " + b;
        titled.push_back(line);
        return answer;
    }

    std::vector<std::string> boxes, titled;
    std::vector<LibraryFileSpec> specs;
    std::deque<fs::path> files;
    int answer = 0;
};

class LibraryMixerAssemblyTest : public LibraryEditorTest {
protected:
    LibraryMixerAssemblyTest()
    {
        AddType(kA, kAName, 10, 8);
        AddType(kB, kBName, 15, 4);
        AddType(kSingle, "Single", 0, 0);
        value = FirstKey(Template(kType), IsPresetOnly);
        mixer = std::make_unique<LibraryMixer>(Context(), prompts);
        mixer->importHost.productInstalled = [](const std::string& n, int t) {
            return (n == kAName && t == kA) || (n == kBName && t == kB);
        };
        SetMainType(kA, kAName);
    }

    void AddType(int type, const std::string& name, int lastPreset, int speakers)
    {
        auto list = std::make_unique<ObjectList>(Template(kType));
        list->type = type;
        list->name = name;
        // One value: the mixer and the library editor count the same slots.
        list->FindT<int>(ObjectKey::Make(5, 4))->data = {lastPreset};
        list->FindT<int>(ObjectKey::Make(5, 5))->data = {speakers};
        templates.Add(static_cast<uint32_t>(type), std::move(list));
    }
    void SetMainType(int type, const std::string& name)
    {
        mixer->mainPresetType = {name, type};
        mixer->mainSpeakerType = {name, type};
        for (bool speaker : {false, true})
            for (bool main : {true, false})
                speaker ? mixer->SetMixerSpeakerLib(main) : mixer->SetMixerPresetLib(main);
    }

    // A slot list of type A holding one clean preset object of value v.
    ObjectList SlotList(int number, const std::string& name2, int v)
    {
        ObjectList list;
        list.type = kA;
        list.name = kAName;
        list.name2 = name2;
        list.comment = SlotDescriptor::Write(number, "", "");
        // Slot 0 is the device setting: its objects are setting objects.
        list.AddObject(value, Obj(value, (number == 0 ? OF_SYSPARAM : OF_PRESET) | OF_CLEAN, 0, 0, v));
        return list;
    }
    // An int object of the template under `key` with these flags.
    std::unique_ptr<ObjectO> Obj(uint32_t key, int flags, int mark, int ch, int v = 1)
    {
        auto o = Template(kType).Find(value)->Clone();
        o->id = ObjectKey::Id(key);
        o->sid = ObjectKey::Sid(key);
        o->flags = static_cast<uint8_t>(flags);
        o->mark = static_cast<uint8_t>(mark);
        o->ch = static_cast<uint8_t>(ch);
        dynamic_cast<ObjectT<int>&>(*o).data = {v};
        return o;
    }
    // A file holding one slot list (value v), enciphered by its name.
    fs::path SlotFileOf(const std::string& file, const std::string& name2, int v)
    {
        return WriteFile(file, WriteObjectList(SlotList(0, name2, v), 0xFFFFFFFFu, false, false));
    }
    fs::path LibraryOf(const std::string& file, const std::vector<int>& numbers)
    {
        DeviceObjectMap map;
        map.title = file;
        for (int n : numbers)
            map.Add(kA, std::make_unique<ObjectList>(SlotList(n, file + std::to_string(n), 100 + n)));
        return WriteFile(file, WriteObjectListFile(map, 0xFFFFFFFFu, false));
    }
    // Slot k of a main list: filled with value v and named.
    void Fill(int k, const std::string& name, int v, bool speaker = false)
    {
        (speaker ? mixer->mainSpeakerLibrary : mixer->mainPresetLibrary)[k] = SlotList(k, name, v);
        mixer->List(speaker, true).rows[static_cast<size_t>(k)].name = name;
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
        return slot < lib.GetCount() ? IntValue(lib[slot], value) : INT_MIN;
    }
    static MixerDrop Files(const std::vector<fs::path>& files) { return {std::nullopt, files}; }
    static MixerDrop Rows(const std::string& id, const std::vector<int>& rows) { return {MixerDrag{id, rows}, {}}; }

    TitledPrompts prompts;
    std::unique_ptr<LibraryMixer> mixer;
    uint32_t value = 0;
};

TEST_F(LibraryMixerAssemblyTest, FilesDroppedOnTheMainPresetListActOnlyOnceReleased)
{
    const fs::path set = SlotFileOf("base.cset", "base", 50);
    const fs::path p1 = SlotFileOf("one.cprs", "one", 51);
    const fs::path p2 = SlotFileOf("two.cprs", "two", 52);
    const fs::path upper = SlotFileOf("loud.PRS", "loud", 53);
    // A library naming a slot the type lacks: the main side takes it whole
    // or not at all, so it is read and refused and what came before stays.
    const fs::path refused = LibraryOf("far.cdlb", {1, 40});
    const std::string wrongType = "Orvilla3::DnDInsertPresetMixerLeft:Wrong File Type: Not Device setting File: ";

    struct Case {
        std::string what;
        int row;
        std::vector<fs::path> files;
        std::map<int, std::string> named; // slot -> name after the drop
        std::vector<std::string> logged;
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases = {
        {"setting and two presets at row 0", 0, {set, p1, p2}, {{0, "base"}, {1, "one"}, {2, "two"}}, {}, {}},
        {"a preset at row 0", 0, {p1}, {}, {wrongType + p1.string()}, {}},
        {"a setting at row 3", 3, {set}, {}, {}, {}},
        {"preset, library, preset at row 5",
         5,
         {p1, refused, p2},
         {{5, "one"}},
         {},
         {"Preset Library could not be imported. The Main Library is unchanged"}},
        {"an upper-case preset ending", 2, {upper}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMainType(kA, kAName);
        prompts.boxes.clear();
        LogCapture log;
        EXPECT_TRUE(mixer->DnDInsertPresetMixerLeft(c.row, Files(c.files), false));
        EXPECT_EQ(Names(mixer->PresetArrayLeft), std::vector<std::string>(11, "")) << "changed while hovering";

        EXPECT_TRUE(mixer->DnDInsertPresetMixerLeft(c.row, Files(c.files), true));
        std::vector<std::string> want(11, "");
        for (const auto& [slot, name] : c.named)
            want[static_cast<size_t>(slot)] = name;
        EXPECT_EQ(Names(mixer->PresetArrayLeft), want);
        for (const auto& [slot, name] : c.named)
            EXPECT_EQ(Value(mixer->mainPresetLibrary, slot), 50 + (name == "base" ? 0 : name == "one" ? 1 : 2));
        EXPECT_EQ(log.With(wrongType), c.logged);
        EXPECT_EQ(prompts.boxes, c.boxes);
    }
}

TEST_F(LibraryMixerAssemblyTest, ALibraryDroppedAfterAPresetReplacesTheMainSideAndEndsTheDrop)
{
    const fs::path p1 = SlotFileOf("one.cprs", "one", 51);
    const fs::path p2 = SlotFileOf("two.cprs", "two", 52);
    const fs::path lib = LibraryOf("tour.cdlb", {2, 3});
    ASSERT_TRUE(mixer->DnDInsertPresetMixerLeft(5, Files({p1, lib, p2}), true));
    std::vector<std::string> want(11, "");
    want[2] = "tour.cdlb2";
    want[3] = "tour.cdlb3";
    EXPECT_EQ(Names(mixer->PresetArrayLeft), want);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 6), INT_MIN) << "the file after the library was read";
    EXPECT_EQ(mixer->LibMixerPresetLeft.Info_Lib_Name, "tour.cdlb");
}

TEST_F(LibraryMixerAssemblyTest, SpeakerFilesGoFromTheDropRowWithoutASettingRule)
{
    const fs::path s1 = SlotFileOf("a.cspk", "a", 61);
    const fs::path s2 = SlotFileOf("b.cspk", "b", 62);
    const fs::path preset = SlotFileOf("c.cprs", "c", 63);
    ASSERT_TRUE(mixer->DnDInsertSpeakerMixerLeft(0, Files({s1, preset, s2}), true));
    EXPECT_EQ(Names(mixer->SpeakerArrayLeft), (std::vector<std::string>{"a", "b", "", "", "", "", "", ""}));
}

TEST_F(LibraryMixerAssemblyTest, RowsDraggedOntoTheMainListCopyFromTheirSourceList)
{
    for (int k = 1; k <= 3; ++k) {
        mixer->secondPresetLibrary[k] = SlotList(k, "aux" + std::to_string(k), 70 + k);
        mixer->PresetArrayRight.rows[static_cast<size_t>(k)].name = "aux" + std::to_string(k);
        Fill(k, "main" + std::to_string(k), 80 + k);
    }
    mixer->PresetArrayRight.selection = {3, 1, 2};
    const MixerDrag drag = mixer->DragPresetMixerRight();
    EXPECT_EQ(drag.id, "PresetArrayRight");
    EXPECT_EQ(drag.rows, (std::vector<int>{1, 2, 3}));

    // Hovering changes nothing; the release copies the three (number, name)
    // pairs from the auxiliary library into rows 4, 5 and 6.
    EXPECT_TRUE(mixer->DnDInsertPresetMixerLeft(4, {drag, {}}, false));
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 4), INT_MIN);
    EXPECT_TRUE(mixer->DnDInsertPresetMixerLeft(4, {drag, {}}, true));
    EXPECT_EQ((std::vector<int>{Value(mixer->mainPresetLibrary, 4), Value(mixer->mainPresetLibrary, 5),
                                Value(mixer->mainPresetLibrary, 6)}),
              (std::vector<int>{71, 72, 73}));
    EXPECT_EQ(mixer->PresetArrayLeft.rows[6].name, "aux3");

    // Rows within the main list copy from the main library.
    mixer->PresetArrayLeft.selection = {1};
    EXPECT_TRUE(mixer->DnDInsertPresetMixerLeft(8, {mixer->DragPresetMixerLeft(), {}}, true));
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 8), 81);
    EXPECT_EQ(mixer->PresetArrayLeft.rows[8].name, "main1");
    // The sources stay as they were.
    EXPECT_EQ(Value(mixer->secondPresetLibrary, 1), 71);
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 1), 81);
}

TEST_F(LibraryMixerAssemblyTest, DropsThatAListDoesNotTakeAreRefusedAndChangeNothing)
{
    Fill(1, "main1", 81);
    const fs::path lib = LibraryOf("tour.cdlb", {2});
    struct Case {
        std::string what;
        std::function<bool(bool release)> drop;
    };
    const std::vector<Case> cases = {
        {"main rows onto the auxiliary list",
         [&](bool r) { return mixer->DnDInsertPresetMixerRight(0, Rows("PresetArrayLeft", {1}), r); }},
        {"auxiliary rows onto the auxiliary list",
         [&](bool r) { return mixer->DnDInsertPresetMixerRight(0, Rows("PresetArrayRight", {1}), r); }},
        {"speaker rows onto the preset list",
         [&](bool r) { return mixer->DnDInsertPresetMixerLeft(3, Rows("SpeakerArrayRight", {1}), r); }},
        {"rows of an unknown list",
         [&](bool r) { return mixer->DnDInsertSpeakerMixerLeft(3, Rows("Elsewhere", {1}), r); }},
        {"nothing at all", [&](bool r) { return mixer->DnDInsertPresetMixerLeft(3, {}, r); }},
        {"a library with rows on the speaker side",
         [&](bool r) {
             return mixer->DnDInsertSpeakerMixerRight(0, {MixerDrag{"SpeakerArrayLeft", {0}}, {lib}}, r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.drop(false));
        EXPECT_FALSE(c.drop(true));
        EXPECT_EQ(Names(mixer->PresetArrayRight), std::vector<std::string>(11, ""));
        EXPECT_EQ(mixer->PresetArrayLeft.rows[3].name, "");
        EXPECT_EQ(mixer->SpeakerArrayLeft.rows[3].name, "");
    }
}

TEST_F(LibraryMixerAssemblyTest, AuxiliaryListImportsOnlyTheFirstLibraryFile)
{
    const fs::path preset = SlotFileOf("one.cprs", "one", 51);
    const fs::path first = LibraryOf("first.cdlb", {1});
    const fs::path second = LibraryOf("second.cdlb", {2});
    EXPECT_TRUE(mixer->DnDInsertPresetMixerRight(0, Files({preset, first, second}), false));
    EXPECT_EQ(mixer->PresetArrayRight.rows[1].name, "");
    EXPECT_TRUE(mixer->DnDInsertPresetMixerRight(7, Files({preset, first, second}), true));
    std::vector<std::string> want(11, "");
    want[1] = "first.cdlb1";
    EXPECT_EQ(Names(mixer->PresetArrayRight), want);
    EXPECT_EQ(Names(mixer->PresetArrayLeft), std::vector<std::string>(11, ""));

    // Plain files are the manufacturer's: below that level the file is not
    // read and the auxiliary library stays.
    manufacturer = false;
    const fs::path plain = LibraryOf("plain.dlb", {3});
    EXPECT_TRUE(mixer->DnDInsertPresetMixerRight(0, Files({plain}), true));
    EXPECT_EQ(Names(mixer->PresetArrayRight), want);
}

TEST_F(LibraryMixerAssemblyTest, ADropOnAnEmptyMainLibraryFirstGivesItSlotZero)
{
    mixer->mainPresetType = {};
    mixer->mainPresetLibrary = DeviceObjectMap();
    mixer->PresetArrayLeft.Clear();
    const fs::path p = SlotFileOf("one.cprs", "one", 51);
    EXPECT_TRUE(mixer->DnDInsertPresetMixerLeft(0, Files({p}), false));
    EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 0) << "changed while hovering";
    EXPECT_TRUE(mixer->DnDInsertPresetMixerLeft(0, Files({p}), true));
    ASSERT_EQ(mixer->mainPresetLibrary.GetCount(), 1);
    EXPECT_EQ(mixer->mainPresetLibrary[0].GetCount(), 0);
    EXPECT_EQ(mixer->PresetArrayLeft.RowCount(), 1);
}

// --- export ---------------------------------------------------------------------------------

TEST_F(LibraryMixerAssemblyTest, ExportCheckRefusesAnEmptyLibraryAndWarnsOfEmptySlots)
{
    const std::string warning =
        "Export Preset Lib [!] 14 Presets are left empty. It is recommended to fill all empty slots with default "
        "Preset. Click \"Default Preset\" and select your default Preset! | OK Continue Export";
    SetMainType(kB, kBName);
    mixer->mainPresetLibrary[0] = SlotList(0, "", 50);
    EXPECT_FALSE(mixer->CheckPresetLibForExport());
    EXPECT_EQ(prompts.boxes, std::vector<std::string>{"The Preset Library is empty. Nothing to Export!"});
    EXPECT_TRUE(prompts.titled.empty());

    prompts.boxes.clear();
    mixer->mainPresetLibrary[3] = SlotList(3, "", 53);
    mixer->PresetArrayLeft.rows[3].name = "Warm";
    prompts.answer = 0; // "OK": go and fill the slots
    EXPECT_FALSE(mixer->CheckPresetLibForExport());
    prompts.answer = 1; // "Continue Export"
    EXPECT_TRUE(mixer->CheckPresetLibForExport());
    EXPECT_EQ(prompts.titled, (std::vector<std::string>{warning, warning}));
    EXPECT_TRUE(prompts.boxes.empty());

    // Every slot of the kind counts for speakers: 3 of 4 left empty.
    Fill(1, "Horn", 61, true);
    prompts.titled.clear();
    EXPECT_TRUE(mixer->CheckSpeakerLibForExport());
    ASSERT_EQ(prompts.titled.size(), 1u);
    EXPECT_EQ(prompts.titled[0].rfind("Export Speaker Lib [!] 3 Speakers are left empty.", 0), 0u) << prompts.titled[0];

    // A type of the device setting alone has nothing to export, whatever it holds.
    SetMainType(kSingle, "Single");
    mixer->mainPresetLibrary[0] = SlotList(0, "", 50);
    mixer->PresetArrayLeft.rows[0].name = "base";
    prompts.boxes.clear();
    EXPECT_FALSE(mixer->CheckPresetLibForExport());
    EXPECT_EQ(prompts.boxes, std::vector<std::string>{"The Preset Library is empty. Nothing to Export!"});
}

TEST_F(LibraryMixerAssemblyTest, ExportStampsTheHeadAndNamedSlotsFromTheMixersFields)
{
    Fill(7, "Warm", 57);
    mixer->PresetArrayLeft.rows[7].name = "Renamed";         // the name column holds
    mixer->mainPresetLibrary[4] = SlotList(4, "inside", 54); // no name in the column
    mixer->mainPresetLibrary[4].comment = "4,old,head";
    mixer->LibMixerPresetLeft.Info_Lib_Name = "Tour";
    mixer->LibMixerPresetLeft.Info_Lib_Version = "9";
    mixer->LibMixerPresetLeft.Info_Lib_Comment = "summer";
    mixer->LibMixerPresetLeft.Info_Lib_Type = "VX8";

    DeviceObjectMap written;
    ASSERT_EQ(ParseObjectListFile(written, mixer->StampedLibraryText(false), 0xFFFFFFFFu, nullptr, true), 0);
    EXPECT_EQ(written.title, "Tour");
    EXPECT_EQ(written.version, "9");
    EXPECT_EQ(written.comment, "summer");
    EXPECT_EQ(written.intern_version, "LIB_A");
    ASSERT_EQ(written.GetCount(), 2) << "only the slots that hold objects";
    EXPECT_EQ(written[0].comment, "4,old,head");
    EXPECT_EQ(written[0].name2, "inside");
    EXPECT_EQ(written[1].comment, "7," + dir.string() + ",VX8 Preset Objectliste XML first shot");
    EXPECT_EQ(written[1].name2, "Renamed");
    // The stamps stay in the main library.
    EXPECT_EQ(mixer->mainPresetLibrary[7].name2, "Renamed");
    EXPECT_EQ(mixer->mainPresetLibrary.title, "Tour");

    Fill(2, "Horn", 62, true);
    mixer->LibMixerSpeakerLeft.Info_Lib_Type = "VX8";
    DeviceObjectMap speakers;
    ASSERT_EQ(ParseObjectListFile(speakers, mixer->StampedLibraryText(true), 0xFFFFFFFFu, nullptr, true), 0);
    EXPECT_EQ(speakers.intern_version, "SPKLIB_A");
    ASSERT_EQ(speakers.GetCount(), 1);
    EXPECT_EQ(speakers[0].comment, "13," + dir.string() + ",VX8 Speaker Objectliste XML first shot");
}

TEST_F(LibraryMixerAssemblyTest, ExportWritesOnlyTheObjectsThatBelongInALibrary)
{
    struct Case {
        std::string what;
        bool speaker;
        int slot;
        int flags;
        int mark;
        int ch;
        bool kept;
    };
    const int clean = OF_CLEAN;
    const std::vector<Case> cases = {
        {"setting object in slot 0", false, 0, clean | OF_SYSPARAM, 0, 0, true},
        {"setting object with mark 1 in slot 0", false, 0, clean | OF_SYSPARAM, 1, 0, false},
        {"setting object with mark 2 in slot 0", false, 0, clean | OF_SYSPARAM, 2, 0, true},
        {"preset object in slot 0", false, 0, clean | OF_PRESET, 0, 0, false},
        {"preset object in slot 5", false, 5, clean | OF_PRESET, 0, 0, true},
        {"setting object in slot 5", false, 5, clean | OF_SYSPARAM, 0, 0, false},
        {"dirty preset object in slot 5", false, 5, OF_PRESET, 0, 0, false},
        {"dirty setting object in slot 0", false, 0, OF_SYSPARAM, 0, 0, false},
        {"speaker object, mark 4, channel 0", true, 1, clean, 4, 0, true},
        {"speaker object, mark 4, channel 1", true, 1, clean, 4, 1, false},
        {"speaker object, mark 2, channel 0", true, 1, clean | OF_PRESET, 2, 0, false},
        {"dirty speaker object", true, 1, 0, 4, 0, false},
    };
    for (bool speaker : {false, true}) {
        SetMainType(kA, kAName);
        std::map<uint32_t, const Case*> placed;
        uint32_t id = 300;
        for (const Case& c : cases) {
            if (c.speaker != speaker)
                continue;
            ObjectList& slot = mixer->Library(speaker, true)[c.slot];
            slot.type = kA;
            slot.name = kAName;
            const uint32_t key = ObjectKey::Make(static_cast<uint16_t>(++id), 1);
            slot.AddObject(key, Obj(key, c.flags, c.mark, c.ch));
            placed[key] = &c;
        }
        // Slot 5 comes without a comment: its number follows the list before it.
        mixer->mainPresetLibrary[0].comment = "0";
        DeviceObjectMap written;
        ASSERT_EQ(ParseObjectListFile(written, mixer->StampedLibraryText(speaker), 0xFFFFFFFFu, nullptr, true), 0);
        std::set<uint32_t> present;
        for (int i = 0; i < written.GetCount(); ++i)
            for (int k = 0; k < written[i].GetCount(); ++k)
                present.insert(written[i].GetKey(k));
        for (const auto& [key, c] : placed)
            EXPECT_EQ(present.count(key) == 1, c->kept) << c->what;
    }
}

TEST_F(LibraryMixerAssemblyTest, ExportWritesPlainInDebugModeElseEncipheredAndLoadsBack)
{
    Fill(0, "base", 50);
    for (int k = 1; k <= 10; ++k)
        Fill(k, "p" + std::to_string(k), 50 + k);
    mixer->LibMixerPresetLeft.Info_Lib_Type = kAName;
    for (bool dbg : {true, false}) {
        SCOPED_TRACE(dbg ? "debug" : "user");
        debug = dbg;
        prompts.files = {dir / (dbg ? "out" : "out.dlb")};
        mixer->ExportPresetLibMixer();
        ASSERT_EQ(prompts.specs.size(), 1u);
        const LibraryFileSpec spec = prompts.specs.back();
        prompts.specs.clear();
        EXPECT_TRUE(spec.save);
        EXPECT_EQ(spec.title, "Export Preset Library as");
        EXPECT_EQ(spec.typeName, "Library File");
        EXPECT_EQ(spec.patterns, dbg ? "*.dlb" : "*.cdlb");
        EXPECT_EQ(spec.folder, dir / kAName);
        EXPECT_EQ(spec.proposedName, kAName);
        const fs::path file = dir / (dbg ? "out.dlb" : "out.cdlb");
        ASSERT_TRUE(fs::exists(file));
        std::string bytes;
        ASSERT_TRUE(LoadFileBounded(file, bytes, 1 << 24));
        EXPECT_EQ(bytes.rfind("<?xml", 0) == 0, dbg);

        // Back into the mixer's auxiliary side, and into the library editor.
        ASSERT_EQ(mixer->ReadPresetLibFileForLib(file, false), 0);
        EXPECT_EQ(Names(mixer->PresetArrayRight), Names(mixer->PresetArrayLeft));
        for (int k = 0; k <= 10; ++k)
            EXPECT_EQ(Value(mixer->secondPresetLibrary, k), 50 + k) << k;
        auto editor = std::make_unique<LibraryEditor>(Context(), prompts);
        editor->AddPresetType(kA, kAName);
        editor->LoadPresetLibFile(file);
        ASSERT_EQ(editor->PresetTab().rows.size(), 11u);
        for (int k = 0; k <= 10; ++k) {
            EXPECT_EQ(editor->PresetTab().rows[static_cast<size_t>(k)].name, k == 0 ? "base" : "p" + std::to_string(k));
            EXPECT_EQ(IntValue(editor->PresetLib[k], value), 50 + k) << k;
        }
    }
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.boxes.front();
}

TEST_F(LibraryMixerAssemblyTest, FailedExportWriteNamesThePathAndLosesNothing)
{
    for (int k = 1; k <= 10; ++k)
        Fill(k, "p", 50 + k);
    // The chosen name is taken by a folder holding a file of the user's:
    // the write fails, and the folder and its file stay as they were.
    const fs::path taken = dir / "taken.cdlb";
    fs::create_directories(taken);
    std::ofstream(taken / "keep.txt") << "old content";
    prompts.files = {taken};
    mixer->ExportPresetLibMixer();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_NE(prompts.boxes[0].find(taken.string()), std::string::npos) << prompts.boxes[0];
    std::string bytes;
    ASSERT_TRUE(LoadFileBounded(taken / "keep.txt", bytes, 100));
    EXPECT_EQ(bytes, "old content");
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("taken.cdlb."), std::string::npos) << "left behind: " << e.path();
}

TEST_F(LibraryMixerAssemblyTest, CancelledFileChooserWritesNothing)
{
    Fill(1, "one", 51);
    prompts.answer = 1;
    mixer->ExportPresetLibMixer();
    EXPECT_EQ(prompts.specs.size(), 1u);
    for (const auto& e : fs::recursive_directory_iterator(dir))
        EXPECT_TRUE(e.path().extension() != ".cdlb" && e.path().extension() != ".dlb") << e.path();
    EXPECT_EQ(mixer->mainPresetLibrary.title, "PresetLib") << "the head is stamped only for a chosen file";
}

// --- clearing ---------------------------------------------------------------------------------

TEST_F(LibraryMixerAssemblyTest, ClearingAsksWithTheFilledCountAndKeepsHeadsAndEmptyNames)
{
    Fill(2, "two", 52);
    Fill(5, "five", 55);
    mixer->PresetArrayLeft.rows[0].name = "named but empty";
    mixer->PresetArrayLeft.selection = {0, 2, 5};
    const std::string question =
        "Library Mixer [i] Are you sure you want to clear Presets from Library? No=2 | Continue Cancel";

    prompts.answer = 1; // "Cancel"
    mixer->ClearSelectedPresets();
    EXPECT_EQ(prompts.titled, std::vector<std::string>{question});
    EXPECT_EQ(Value(mixer->mainPresetLibrary, 2), 52);

    prompts.answer = 0; // "Continue"
    mixer->ClearSelectedPresets();
    EXPECT_EQ(mixer->mainPresetLibrary[2].GetCount(), 0);
    EXPECT_EQ(mixer->mainPresetLibrary[5].GetCount(), 0);
    EXPECT_EQ(mixer->mainPresetLibrary[5].comment, SlotDescriptor::Write(5, "", ""));
    std::vector<std::string> want(11, "");
    want[0] = "named but empty";
    EXPECT_EQ(Names(mixer->PresetArrayLeft), want);

    // Nothing filled is selected any more.
    prompts.titled.clear();
    mixer->ClearSelectedPresets();
    EXPECT_EQ(prompts.titled, std::vector<std::string>{"Library Mixer [!] No Preset selected to Clear | OK"});

    // A filled slot 0 clears like any other; a cleared slot is not exported.
    Fill(0, "base", 50);
    Fill(3, "three", 53);
    mixer->PresetArrayLeft.selection = {0};
    mixer->ClearSelectedPresets();
    EXPECT_EQ(mixer->mainPresetLibrary[0].GetCount(), 0);
    DeviceObjectMap written;
    ASSERT_EQ(ParseObjectListFile(written, mixer->StampedLibraryText(false), 0xFFFFFFFFu, nullptr, true), 0);
    ASSERT_EQ(written.GetCount(), 1);
    EXPECT_EQ(written[0].name2, "three");

    Fill(1, "horn", 61, true);
    mixer->SpeakerArrayLeft.selection = {1, 2};
    prompts.titled.clear();
    mixer->ClearSelectedSpeakers();
    EXPECT_EQ(prompts.titled,
              std::vector<std::string>{
                  "Library Mixer [i] Are you sure you want to clear Speakers from Library? No=1 | Continue Cancel"});
    EXPECT_EQ(mixer->mainSpeakerLibrary[1].GetCount(), 0);
}

} // namespace
