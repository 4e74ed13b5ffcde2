// The library mixer without its window: slot counts read from the device
// types' templates, empty libraries of the main type, the type check, how a
// library is shown (numbers, names, head fields, slot numbers that name no
// row), renaming a slot, starting new libraries for a chosen type and the
// reset.

#include "library/LibraryMixer.h"

#include "model/ObjectKey.h"

#include "InstalledTemplates.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

constexpr int kBig = 120; // the installed type: 24 presets, given 8 speakers here
constexpr int kSmall = 121;
const std::string kBigName = "Vorn44-SP";
const std::string kSmallName = "Small-121";

struct Box {
    std::string title;
    std::string text;
};

// Answers the mixer's questions from queues and records what it showed.
class AnsweringPrompts : public LibraryMixerPrompts {
public:
    std::vector<Box> boxes;
    std::deque<bool> okCancel;                      // answers to the titled question
    std::deque<std::optional<std::string>> renames; // nothing: "Cancel"
    std::vector<std::pair<std::string, int>> renameShown;

    void Exclamation(const std::string& text) override { boxes.push_back({"", text}); }
    void PromptOK(const std::string& text) override { boxes.push_back({"", text}); }
    bool AskYesNo(const std::string& text) override
    {
        boxes.push_back({"", text});
        return true;
    }
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec&) override { return std::nullopt; }
    void SetStatus(const std::string&, int, int) override {}
    void PromptOKTitled(const std::string& title, const std::string& text) override { boxes.push_back({title, text}); }
    bool AskOkCancelTitled(const std::string& title, const std::string& text) override
    {
        boxes.push_back({title, text});
        EXPECT_FALSE(okCancel.empty()) << "unexpected question: " << text;
        if (okCancel.empty())
            return false;
        const bool answer = okCancel.front();
        okCancel.pop_front();
        return answer;
    }
    bool RunRenameDialog(std::string& name, int maxLength) override
    {
        renameShown.emplace_back(name, maxLength);
        EXPECT_FALSE(renames.empty()) << "unexpected rename window";
        if (renames.empty() || !renames.front()) {
            if (!renames.empty())
                renames.pop_front();
            return false;
        }
        name = *renames.front();
        renames.pop_front();
        return true;
    }
};

class LibraryMixerTest : public ::testing::Test {
protected:
    LibraryMixerTest()
    {
        AddTemplate(kBig, kBigName, {23}, {8});
        AddTemplate(kSmall, kSmallName, {0, 3}, {0, 2});
        mixer = std::make_unique<LibraryMixer>(Context(), prompts);
        mixer->WhenShow = [this] { ++shows; };
    }

    ObjectList& AddTemplate(int type, const std::string& name, std::vector<int> presets, std::vector<int> speakers)
    {
        const ObjectList* installed = TemplateLists().Find(kBig);
        EXPECT_NE(installed, nullptr);
        auto list = std::make_unique<ObjectList>(*installed);
        list->type = type;
        list->name = name;
        list->FindT<int>(ObjectKey::Make(5, 4))->data = std::move(presets);
        list->FindT<int>(ObjectKey::Make(5, 5))->data = std::move(speakers);
        return templates.Add(static_cast<uint32_t>(type), std::move(list));
    }

    LibraryContext Context()
    {
        LibraryContext c;
        c.templates = [this] { return &templates; };
        return c;
    }

    // The selectors as the opening leaves them: both kinds list both types.
    void ListTypes()
    {
        for (MixerTypeSelector* s : {&mixer->selectPresetLibType, &mixer->selectSpeakerLibType}) {
            s->entries = {{kBig, kBigName}, {kSmall, kSmallName}};
            s->selected = 0;
        }
    }

    // A slot list of a type with a head comment and a slot name.
    static std::unique_ptr<ObjectList> Slot(const std::string& comment, const std::string& name, int type = kBig,
                                            const std::string& typeName = kBigName)
    {
        auto list = std::make_unique<ObjectList>();
        list->type = type;
        list->name = typeName;
        list->comment = comment;
        list->name2 = name;
        return list;
    }

    static std::vector<int> Numbers(const MixerList& list)
    {
        std::vector<int> out;
        for (const MixerRow& r : list.rows)
            out.push_back(r.number);
        return out;
    }
    static std::vector<std::string> Names(const MixerList& list)
    {
        std::vector<std::string> out;
        for (const MixerRow& r : list.rows)
            out.push_back(r.name);
        return out;
    }

    DeviceObjectMap templates;
    AnsweringPrompts prompts;
    std::unique_ptr<LibraryMixer> mixer;
    int shows = 0;
};

// --- slot counts -------------------------------------------------------------------

TEST_F(LibraryMixerTest, SlotCountsComeFromTheLastElementOfTheTemplateObjects)
{
    struct Case {
        std::vector<int> elements;
        int presets;
        int speakers;
    };
    const Case cases[] = {
        {{0, 10}, 11, 10}, // the last element counts, not the first
        {{23}, 24, 23},    {{}, 0, 0},
        {{5, 0}, 1, 0},    {{2147483647}, LibraryEditor::kMaxSlots, LibraryEditor::kMaxSlots}, // bounded, no overflow
    };
    for (const Case& c : cases) {
        AddTemplate(130, "Probe", c.elements, c.elements);
        EXPECT_EQ(mixer->GetPresetLibrarySize(130), c.presets) << c.elements.size();
        EXPECT_EQ(mixer->GetSpeakerLibrarySize(130), c.speakers) << c.elements.size();
        templates.RemoveKey(130);
    }
    EXPECT_EQ(mixer->GetPresetLibrarySize(999), -1);
    EXPECT_EQ(mixer->GetSpeakerLibrarySize(-1), -1);
}

TEST_F(LibraryMixerTest, SlotCountOfAMissingOrNonIntObjectIsMinusOne)
{
    ObjectList& floats = AddTemplate(131, "Floats", {3}, {3});
    floats.AddObject(ObjectKey::Make(5, 4), std::make_unique<ObjectT<float>>(5, 4));
    floats.RemoveObject(ObjectKey::Make(5, 5));
    EXPECT_EQ(mixer->GetPresetLibrarySize(131), -1);
    EXPECT_EQ(mixer->GetSpeakerLibrarySize(131), -1);
}

TEST_F(LibraryMixerTest, InstalledTemplateGivesItsPresetCount)
{
    DeviceObjectMap installed = TemplateLists();
    LibraryContext c;
    c.templates = [&installed] { return &installed; };
    LibraryMixer plain(std::move(c), prompts);
    const ObjectT<int>* o = installed.Find(kBig)->FindT<int>(ObjectKey::Make(5, 4));
    ASSERT_NE(o, nullptr);
    ASSERT_FALSE(o->data.empty());
    EXPECT_EQ(plain.GetPresetLibrarySize(kBig), o->data.back() + 1);
}

// --- empty libraries ----------------------------------------------------------------

TEST_F(LibraryMixerTest, EmptyLibrariesHaveTheMainTypesSlotsAndHeads)
{
    mixer->mainPresetType = {kBigName, kBig};
    mixer->mainPresetLibrary.intern_version = "LIB_A";
    mixer->mainPresetLibrary.Add(77, Slot("3", "old"));
    mixer->SetMixerPresetLib(true);
    mixer->SetMixerPresetLib(false);

    for (const DeviceObjectMap* lib : {&mixer->mainPresetLibrary, &mixer->secondPresetLibrary}) {
        ASSERT_EQ(lib->GetCount(), 24);
        for (int i = 0; i < lib->GetCount(); ++i) {
            EXPECT_EQ(lib->GetKey(i), static_cast<uint32_t>(i));
            EXPECT_EQ((*lib)[i].GetCount(), 0);
            EXPECT_EQ((*lib)[i].type, -1);
            EXPECT_TRUE((*lib)[i].name.empty());
            EXPECT_TRUE((*lib)[i].comment.empty());
        }
        EXPECT_EQ(lib->title, "PresetLib");
        EXPECT_EQ(lib->comment, "Library Mixer Preset Lib");
        EXPECT_EQ(lib->version, "0");
    }
    EXPECT_EQ(mixer->mainPresetLibrary.intern_version, "LIB_A"); // left as it was
    EXPECT_EQ(mixer->PresetArrayLeft.RowCount(), 24);
    EXPECT_EQ(mixer->PresetArrayRight.RowCount(), 24);
    EXPECT_EQ(mixer->LibMixerPresetLeft.Info_Lib_Name, "PresetLib");
    EXPECT_EQ(mixer->LibMixerPresetLeft.Info_Lib_Comment, "Library Mixer Preset Lib");
    EXPECT_EQ(mixer->LibMixerPresetLeft.Info_Lib_Version, "0");
    EXPECT_GT(shows, 0);
}

TEST_F(LibraryMixerTest, AuxiliarySpeakerLibraryTakesTheMainSpeakerTypesCount)
{
    mixer->mainSpeakerType = {kSmallName, kSmall};
    mixer->mainPresetType = {kBigName, kBig}; // another preset type changes nothing here
    mixer->SetMixerSpeakerLib(false);
    EXPECT_EQ(mixer->secondSpeakerLibrary.GetCount(), 2);
    EXPECT_EQ(mixer->secondSpeakerLibrary.title, "SpeakerLib");
    EXPECT_EQ(mixer->secondSpeakerLibrary.comment, "Library Mixer Speaker Lib");
    EXPECT_EQ(mixer->SpeakerArrayRight.RowCount(), 2);
    EXPECT_EQ(mixer->mainSpeakerLibrary.GetCount(), 0);
}

TEST_F(LibraryMixerTest, AfterAResetTheAuxiliaryLibraryHasNoSlots)
{
    mixer->mainPresetType = {kBigName, kBig};
    mixer->SetMixerPresetLib(false);
    ASSERT_EQ(mixer->secondPresetLibrary.GetCount(), 24);
    mixer->ResetLibraryMixer();
    mixer->SetMixerPresetLib(false);
    EXPECT_EQ(mixer->secondPresetLibrary.GetCount(), 0);
    EXPECT_EQ(mixer->secondPresetLibrary.title, "PresetLib");
    EXPECT_EQ(mixer->PresetArrayRight.RowCount(), 0);
}

// --- the type check ------------------------------------------------------------------

TEST_F(LibraryMixerTest, TypeCheckComparesTheIdThenTheNameExactly)
{
    mixer->mainPresetType = {kBigName, kBig};
    mixer->mainSpeakerType = {kSmallName, kSmall};
    struct Case {
        bool speaker;
        std::string name;
        int id;
        bool match;
        std::string message;
    };
    const Case cases[] = {
        {false, kBigName, kBig, true, ""},
        {false, "vorn44-sp", kBig, false, "Device TypeName does not match"},
        {false, kBigName, kSmall, false, "Device Type does not match"},
        {false, "Other", kSmall, false, "Device Type does not match"}, // the id is looked at first
        {true, kSmallName, kSmall, true, ""},
        {true, kBigName, kBig, false, "Device Type does not match"},
        {true, "SMALL-121", kSmall, false, "Device TypeName does not match"},
    };
    for (const Case& c : cases) {
        prompts.boxes.clear();
        const bool got =
            c.speaker ? mixer->LibMixerSpeakerMatches(c.name, c.id) : mixer->LibMixerPresetMatches(c.name, c.id);
        EXPECT_EQ(got, c.match) << c.name << " " << c.id;
        if (c.match) {
            EXPECT_TRUE(prompts.boxes.empty());
        } else {
            ASSERT_EQ(prompts.boxes.size(), 1u) << c.name;
            EXPECT_EQ(prompts.boxes[0].text, c.message);
        }
    }
}

TEST_F(LibraryMixerTest, WithoutAMainTypeEveryRealTypeIsRefused)
{
    mixer->ResetLibraryMixer();
    for (int type : {kBig, kSmall, 0}) {
        prompts.boxes.clear();
        EXPECT_FALSE(mixer->LibMixerPresetMatches(kBigName, type));
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text, "Device Type does not match");
    }
}

// --- showing a library -----------------------------------------------------------------

TEST_F(LibraryMixerTest, SlotListsWithoutCommentAreNumberedInOrderWithoutNames)
{
    mixer->mainPresetType = {kBigName, kBig};
    mixer->mainSpeakerType = {kBigName, kBig};
    DeviceObjectMap lib;
    for (int i = 0; i < 3; ++i)
        lib.Add(static_cast<uint32_t>(i), Slot("", "ignored"));
    mixer->ShowLibraryInMixer(lib, true, false);
    EXPECT_EQ(Numbers(mixer->PresetArrayLeft), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Names(mixer->PresetArrayLeft), (std::vector<std::string>{"", "", ""}));

    // Speakers are numbered after the presets of the type (24 here).
    mixer->ShowLibraryInMixer(lib, false, true);
    EXPECT_EQ(Numbers(mixer->SpeakerArrayRight), (std::vector<int>{24, 25, 26}));
    EXPECT_EQ(Names(mixer->SpeakerArrayRight), (std::vector<std::string>{"", "", ""}));
}

TEST_F(LibraryMixerTest, NamesGoToTheRowOfTheirSlotNumber)
{
    mixer->mainPresetType = {kBigName, kBig};
    DeviceObjectMap lib;
    for (int i = 0; i < 8; ++i)
        lib.Add(static_cast<uint32_t>(i), Slot("", ""));
    lib[3] = *Slot(",,3,,", "Three");          // empty pieces are dropped
    lib[5] = *Slot("7,/path/x.cprs,note", ""); // no name: "NoName" in row 7
    lib[6] = *Slot("5", "Five");
    lib[7] = *Slot("", ""); // follows slot 5: slot 6
    mixer->ShowLibraryInMixer(lib, true, false);
    EXPECT_EQ(Numbers(mixer->PresetArrayLeft), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Names(mixer->PresetArrayLeft), (std::vector<std::string>{"", "", "", "Three", "", "Five", "", "NoName"}));
}

TEST_F(LibraryMixerTest, SpeakerNamesGoToTheirNumberLessThePresetCount)
{
    mixer->mainSpeakerType = {kSmallName, kSmall}; // 4 presets, so speakers are 4 and 5
    DeviceObjectMap lib;
    lib.Add(0, Slot("5,x", "Second", kSmall, kSmallName));
    lib.Add(1, Slot("4,x", "First", kSmall, kSmallName));
    mixer->ShowLibraryInMixer(lib, true, true);
    EXPECT_EQ(Numbers(mixer->SpeakerArrayLeft), (std::vector<int>{4, 5}));
    EXPECT_EQ(Names(mixer->SpeakerArrayLeft), (std::vector<std::string>{"First", "Second"}));
}

TEST_F(LibraryMixerTest, FirstSpeakerRowCarriesThePresetCount)
{
    AddTemplate(132, "Eleven", {0, 10}, {0, 10});
    mixer->mainSpeakerType = {"Eleven", 132};
    mixer->SetMixerSpeakerLib(true);
    ASSERT_EQ(mixer->SpeakerArrayLeft.RowCount(), 10);
    EXPECT_EQ(mixer->SpeakerArrayLeft.rows.front().number, 11);
    EXPECT_EQ(mixer->SpeakerArrayLeft.rows.back().number, 20);
}

TEST_F(LibraryMixerTest, SlotNumbersThatNameNoRowAreIgnored)
{
    mixer->mainPresetType = {kSmallName, kSmall};
    mixer->mainSpeakerType = {kSmallName, kSmall};
    DeviceObjectMap presets;
    presets.Add(0, Slot("-1", "Negative", kSmall, kSmallName));
    presets.Add(1, Slot("3", "Beyond", kSmall, kSmallName));
    presets.Add(2, Slot("2147483647", "Far", kSmall, kSmallName));
    presets.Add(3, Slot("abc,1", "Text", kSmall, kSmallName));
    presets.Add(4, Slot("", "", kSmall, kSmallName)); // follows the unreadable one
    mixer->ShowLibraryInMixer(presets, true, false);
    EXPECT_EQ(mixer->PresetArrayLeft.RowCount(), 5);
    EXPECT_EQ(Names(mixer->PresetArrayLeft), (std::vector<std::string>{"", "", "", "Beyond", ""}));

    // A speaker number below the preset count would be a row below 0.
    DeviceObjectMap speakers;
    speakers.Add(0, Slot("2", "Preset number", kSmall, kSmallName));
    speakers.Add(1, Slot("5", "Ok", kSmall, kSmallName));
    speakers.Add(2, Slot("-2147483648", "Min", kSmall, kSmallName));
    mixer->ShowLibraryInMixer(speakers, true, true);
    EXPECT_EQ(Numbers(mixer->SpeakerArrayLeft), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(Names(mixer->SpeakerArrayLeft), (std::vector<std::string>{"", "Ok", ""}));
}

TEST_F(LibraryMixerTest, OnlyAMainLibraryWritesTheTypeFields)
{
    mixer->mainPresetType = {kBigName, kBig};
    mixer->LibMixerPresetLeft.Info_Lib_Type = "left before";
    mixer->LibMixerPresetRight.Info_Lib_Type = "right before";
    DeviceObjectMap lib;
    lib.title = "Title";
    lib.version = "7";
    lib.comment = "Comment";
    lib.Add(0, Slot("0", "Setting", kSmall, kSmallName));
    mixer->ShowLibraryInMixer(lib, false, false);
    EXPECT_EQ(mixer->LibMixerPresetLeft.Info_Lib_Type, "left before");
    EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Type, "right before");
    EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Name, "Title");
    EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Version, "7");
    EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Comment, "Comment");

    // The type is the first slot list's, when it names one.
    mixer->ShowLibraryInMixer(lib, true, false);
    EXPECT_EQ(mixer->LibMixerPresetLeft.Info_Lib_Type, kSmallName);
    EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Type, kSmallName);
    EXPECT_EQ(mixer->LibMixerSpeakerLeft.Info_Lib_Type, ""); // the other tab is left alone
}

TEST_F(LibraryMixerTest, LibraryWithoutSlotsShowsItsHeadAndTheMainType)
{
    mixer->mainSpeakerType = {kSmallName, kSmall};
    DeviceObjectMap lib;
    lib.title = "Empty";
    lib.version = "3";
    mixer->ShowLibraryInMixer(lib, true, true);
    EXPECT_EQ(mixer->SpeakerArrayLeft.RowCount(), 0);
    EXPECT_EQ(mixer->LibMixerSpeakerLeft.Info_Lib_Name, "Empty");
    EXPECT_EQ(mixer->LibMixerSpeakerLeft.Info_Lib_Version, "3");
    EXPECT_EQ(mixer->LibMixerSpeakerLeft.Info_Lib_Type, kSmallName);
    EXPECT_EQ(mixer->LibMixerSpeakerRight.Info_Lib_Type, kSmallName);
}

TEST_F(LibraryMixerTest, ShowingTheMixersOwnLibraryWorksOnACopy)
{
    mixer->mainPresetType = {kBigName, kBig};
    mixer->SetMixerPresetLib(true);
    mixer->mainPresetLibrary[2] = *Slot("2", "Two");
    mixer->ShowLibraryInMixer(mixer->mainPresetLibrary, true, false);
    EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 24);
    EXPECT_EQ(mixer->PresetArrayLeft.rows[2].name, "Two");
}

// --- renaming ----------------------------------------------------------------------

TEST_F(LibraryMixerTest, RenameChangesOnlyTheNameColumn)
{
    mixer->mainPresetType = {kBigName, kBig};
    mixer->SetMixerPresetLib(true);
    mixer->mainPresetLibrary[3] = *Slot("3", "Old name");
    mixer->ShowLibraryInMixer(mixer->mainPresetLibrary, true, false);
    mixer->PresetArrayLeft.cursor = 3;

    prompts.renames = {std::string("A much longer name than allowed")};
    mixer->RenamePresetLibMixer();
    ASSERT_EQ(prompts.renameShown.size(), 1u);
    EXPECT_EQ(prompts.renameShown[0], (std::pair<std::string, int>{"Old name", 16}));
    EXPECT_EQ(mixer->PresetArrayLeft.rows[3].name, "A much longer na");
    EXPECT_EQ(mixer->mainPresetLibrary[3].name2, "Old name"); // the slot list keeps its head

    prompts.renames = {std::nullopt}; // "Cancel"
    mixer->RenamePresetLibMixer();
    EXPECT_EQ(mixer->PresetArrayLeft.rows[3].name, "A much longer na");
}

TEST_F(LibraryMixerTest, RenameOfAnEmptySlotIsRefused)
{
    mixer->mainPresetType = {kBigName, kBig};
    mixer->mainSpeakerType = {kBigName, kBig};
    mixer->SetMixerPresetLib(true);
    mixer->SetMixerSpeakerLib(true);
    mixer->PresetArrayLeft.cursor = 4;
    mixer->SpeakerArrayLeft.cursor = 0;
    mixer->RenamePresetLibMixer();
    mixer->RenameSpeakerLibMixer();
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[0].title, "Rename Preset");
    EXPECT_EQ(prompts.boxes[0].text, "Empty Preset");
    EXPECT_EQ(prompts.boxes[1].title, "Rename Preset");
    EXPECT_EQ(prompts.boxes[1].text, "Empty Speaker");
    EXPECT_TRUE(prompts.renameShown.empty());

    // Without a current row nothing is asked and nothing changes.
    mixer->PresetArrayLeft.cursor = -1;
    mixer->RenamePresetLibMixer();
    mixer->PresetArrayLeft.cursor = 24;
    mixer->RenamePresetLibMixer();
    EXPECT_EQ(prompts.boxes.size(), 2u);
}

TEST_F(LibraryMixerTest, RenameCutsMultiByteNamesAtCharacters)
{
    mixer->mainPresetType = {kBigName, kBig};
    mixer->SetMixerPresetLib(true);
    mixer->PresetArrayLeft.rows[1].name = "x";
    mixer->PresetArrayLeft.cursor = 1;
    prompts.renames = {std::string("\xC3\xA4\xC3\xB6\xC3\xBC") + std::string(15, 'a')};
    mixer->RenamePresetLibMixer();
    EXPECT_EQ(mixer->PresetArrayLeft.rows[1].name, "\xC3\xA4\xC3\xB6\xC3\xBC" + std::string(13, 'a'));
}

// --- new libraries for a type ----------------------------------------------------------

TEST_F(LibraryMixerTest, UnnamedSlotsAreReplacedWithoutAQuestion)
{
    ListTypes();
    mixer->NewPresetLibraries(); // from the reset state: no question
    EXPECT_EQ(mixer->mainPresetType.id, kBig);
    EXPECT_EQ(mixer->mainPresetType.name, kBigName);
    EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 24);
    EXPECT_EQ(mixer->secondPresetLibrary.GetCount(), 24);

    mixer->selectPresetLibType.selected = 1;
    mixer->NewPresetLibraries(); // only unnamed slots: no question either
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(mixer->mainPresetType.id, kSmall);
    EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 4);
    EXPECT_EQ(mixer->secondPresetLibrary.GetCount(), 4);
    EXPECT_EQ(mixer->LibMixerPresetLeft.Info_Lib_Type, kSmallName);
    EXPECT_EQ(mixer->LibMixerPresetRight.Info_Lib_Type, kSmallName);
}

TEST_F(LibraryMixerTest, ANamedSlotOnEitherSideAsksFirst)
{
    for (bool auxiliary : {false, true}) {
        mixer->ResetLibraryMixer();
        ListTypes();
        mixer->NewPresetLibraries();
        (auxiliary ? mixer->PresetArrayRight : mixer->PresetArrayLeft).rows[7].name = "Named";
        mixer->selectPresetLibType.selected = 1;

        prompts.boxes.clear();
        prompts.okCancel = {false};
        mixer->NewPresetLibraries();
        ASSERT_EQ(prompts.boxes.size(), 1u) << auxiliary;
        EXPECT_EQ(prompts.boxes[0].title, "Library Mixer");
        EXPECT_EQ(prompts.boxes[0].text,
                  "This will clear existing Preset Libraries and create empty library templates!");
        // Declined: libraries and type kept, the selector back on the type.
        EXPECT_EQ(mixer->mainPresetType.id, kBig);
        EXPECT_EQ(mixer->selectPresetLibType.selected, 0);
        EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 24);
        EXPECT_EQ((auxiliary ? mixer->PresetArrayRight : mixer->PresetArrayLeft).rows[7].name, "Named");

        mixer->selectPresetLibType.selected = 1;
        prompts.okCancel = {true};
        mixer->NewPresetLibraries();
        EXPECT_EQ(mixer->mainPresetType.id, kSmall);
        EXPECT_EQ(mixer->PresetArrayLeft.EmptyNames(), 4);
        EXPECT_EQ(mixer->PresetArrayRight.EmptyNames(), 4);
    }
}

TEST_F(LibraryMixerTest, ANamedSpeakerSlotAsksWithTheSpeakerText)
{
    ListTypes();
    mixer->NewSpeakerLibraries();
    ASSERT_EQ(mixer->SpeakerArrayRight.RowCount(), 8);
    mixer->SpeakerArrayRight.rows[0].name = "Named";
    mixer->selectSpeakerLibType.selected = 1;
    prompts.okCancel = {true};
    mixer->NewSpeakerLibraries();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, "This will clear both Speaker Libraries and create empty library templates!");
    EXPECT_EQ(mixer->mainSpeakerType.id, kSmall);
    EXPECT_EQ(mixer->mainSpeakerLibrary.GetCount(), 2);
    EXPECT_EQ(mixer->secondSpeakerLibrary.GetCount(), 2);
    EXPECT_EQ(Numbers(mixer->SpeakerArrayLeft), (std::vector<int>{4, 5}));
}

TEST_F(LibraryMixerTest, EmptySpeakerTypeListLeavesTheSpeakerSidesWithoutSlots)
{
    mixer->selectPresetLibType.entries = {{kBig, kBigName}};
    mixer->selectPresetLibType.selected = 0;
    mixer->NewPresetLibraries();
    mixer->NewSpeakerLibraries();
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(mixer->mainSpeakerType.id, -1);
    EXPECT_EQ(mixer->mainSpeakerLibrary.GetCount(), 0);
    EXPECT_EQ(mixer->secondSpeakerLibrary.GetCount(), 0);
    EXPECT_EQ(mixer->SpeakerArrayLeft.RowCount(), 0);
    EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 24);
}

TEST_F(LibraryMixerTest, TypeWithoutTemplateGivesLibrariesWithoutSlots)
{
    mixer->selectPresetLibType.entries = {{555, "Unlisted"}};
    mixer->selectPresetLibType.selected = 0;
    mixer->NewPresetLibraries();
    EXPECT_EQ(mixer->mainPresetType.id, 555);
    EXPECT_EQ(mixer->mainPresetLibrary.GetCount(), 0);
    EXPECT_EQ(mixer->mainPresetLibrary.title, "PresetLib");
}

// --- reset ---------------------------------------------------------------------------

TEST_F(LibraryMixerTest, ResetEmptiesEverything)
{
    ListTypes();
    mixer->NewPresetLibraries();
    mixer->NewSpeakerLibraries();
    mixer->LibMixerPresetDeviceRight.devices = {"dev"};
    mixer->LibMixerPresetDeviceRight.Info_Dev_IP = "127.0.0.1";
    mixer->PresetArrayLeft.cursor = 2;
    mixer->ResetLibraryMixer();
    EXPECT_EQ(mixer->mainPresetType.id, -1);
    EXPECT_EQ(mixer->mainSpeakerType.id, -1);
    for (bool speaker : {false, true})
        for (bool main : {false, true}) {
            EXPECT_EQ(mixer->Library(speaker, main).GetCount(), 0);
            EXPECT_TRUE(mixer->Library(speaker, main).title.empty());
            EXPECT_EQ(mixer->List(speaker, main).RowCount(), 0);
            EXPECT_EQ(mixer->List(speaker, main).cursor, -1);
            const MixerInfoPane& p = mixer->Pane(speaker, main);
            EXPECT_TRUE(p.Info_Lib_Comment.empty() && p.Info_Lib_Name.empty() && p.Info_Lib_Version.empty() &&
                        p.Info_Lib_Type.empty());
        }
    EXPECT_TRUE(mixer->selectPresetLibType.entries.empty());
    EXPECT_TRUE(mixer->selectSpeakerLibType.entries.empty());
    EXPECT_TRUE(mixer->LibMixerPresetDeviceRight.devices.empty());
    EXPECT_TRUE(mixer->LibMixerPresetDeviceRight.Info_Dev_IP.empty());
}

} // namespace
