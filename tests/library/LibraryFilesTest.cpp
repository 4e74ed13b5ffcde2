// Whole preset and speaker libraries: slot counts, writing with the per-slot
// filters, reading with its checks, the upgrade of old libraries, and storing
// to a chosen file or as the type's default library.

#include "LibraryEditorFixture.h"

#include <set>

namespace libtest {
namespace {

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::set<uint32_t> KeysOf(const ObjectList& l)
{
    std::set<uint32_t> keys;
    for (int i = 0; i < l.GetCount(); ++i)
        keys.insert(l.GetKey(i));
    return keys;
}

std::set<uint32_t> TemplateKeys(const ObjectList& t, const std::function<bool(const ObjectO&)>& pred)
{
    std::set<uint32_t> keys;
    for (int i = 0; i < t.GetCount(); ++i)
        if (pred(t[i]))
            keys.insert(t.GetKey(i));
    return keys;
}

TEST_F(LibraryEditorTest, SlotCountsComeFromTheTemplateWithTheirFallbacks)
{
    struct Case {
        std::optional<int> presets, speakers;
        size_t presetRows, speakerRows;
        const char* firstSpeaker;
        const char* lastSpeaker;
    };
    const Case cases[] = {
        {24, 72, 25, 72, "25", "96"},
        {32, 8, 33, 8, "33", "40"},
        // No preset count: only the setting row; speakers numbered from 25.
        {std::nullopt, 8, 1, 8, "25", "32"},
        {24, std::nullopt, 25, 0, "", ""},
        // Counts from a template are bounded before rows are made.
        {-5, 100000, 1, LibraryEditor::kMaxSlots, "1", "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.presets.value_or(-99) << "/" << c.speakers.value_or(-99));
        templates = TemplateLists();
        SetTemplateCount(4, c.presets);
        SetTemplateCount(5, c.speakers);
        auto e = MakeEditor();
        const LibraryTab& p = e->PresetTab();
        const LibraryTab& s = e->SpeakerTab();
        ASSERT_EQ(p.rows.size(), c.presetRows);
        ASSERT_EQ(s.rows.size(), c.speakerRows);
        EXPECT_EQ(e->PresetLib.GetCount(), static_cast<int>(c.presetRows));
        EXPECT_EQ(e->SpeakerLib.GetCount(), static_cast<int>(c.speakerRows) + 1);
        EXPECT_EQ(p.rows[0].label, "STP");
        if (c.presetRows > 1) {
            EXPECT_EQ(p.rows.back().label, std::to_string(c.presetRows - 1));
        }
        if (c.speakerRows > 0) {
            EXPECT_EQ(s.rows.front().label, c.firstSpeaker);
            EXPECT_EQ(s.rows.back().label, c.lastSpeaker);
            EXPECT_EQ(s.rows.front().name, "empty");
        }
    }
}

TEST_F(LibraryEditorTest, TemplateValuesNeedAPresetTypeATemplateAndAnIntegerObject)
{
    LibraryEditor bare(Context(), prompts);
    std::vector<int> v{42};
    EXPECT_EQ(bare.GetObjectTemplateValue(kType, 5, 5, v), -2) << "no preset type: even the speaker count";
    bare.AddSpeakerType(kType, kTypeName);
    EXPECT_EQ(bare.GetObjectTemplateValue(kType, 5, 5, v), -2);
    EXPECT_TRUE(bare.SpeakerTab().rows.empty()) << "without preset types the speaker table stays empty";
    EXPECT_EQ(v, std::vector<int>{42});

    auto e = MakeEditor();
    EXPECT_EQ(e->GetObjectTemplateValue(kType, 5, 4, v), 1);
    EXPECT_EQ(v, std::vector<int>{24});
    v = {42};
    EXPECT_EQ(e->GetObjectTemplateValue(4711, 5, 4, v), -1);
    EXPECT_EQ(e->GetObjectTemplateValue(kType, 5, 9999, v), -1);
    for (int i = 0; i < Template().GetCount(); ++i)
        if (dynamic_cast<const ObjectT<char>*>(&Template()[i])) {
            EXPECT_EQ(e->GetObjectTemplateValue(kType, Template()[i].id, Template()[i].sid, v), -1) << "a text object";
            break;
        }
    EXPECT_EQ(v, std::vector<int>{42}) << "values touched only on success";
}

TEST_F(LibraryEditorTest, AStoredLibraryHoldsOnlyFilledSlotsAndReloadsIntoTheSameRows)
{
    auto e = MakeEditor();
    const uint32_t setKey = FirstKey(Template(), IsSettingOnly);
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    const fs::path setting = SlotFile("dev.cset", 0x8, {{setKey, 7}});
    ASSERT_EQ(e->ImportSettingFile(setting), 0);
    ASSERT_EQ(e->ImportPresetFile(SlotFile("three.cprs", 0x20, {{preKey, 11}}, "third, with a comma"), 3), 0);
    e->PresetTab().title = "Factory";
    e->PresetTab().version = 5;
    e->PresetTab().comment = "two lines\nof comment";
    ASSERT_EQ(e->SaveLib(dir / "lib.cdlb", LIB_PRESET), 1);

    const std::string text = ReadPlain(dir / "lib.cdlb");
    EXPECT_EQ(CountOf(text, "<objectlist"), 2) << text.substr(0, 300);
    const DeviceObjectMap m = ReadLibrary(dir / "lib.cdlb");
    ASSERT_EQ(m.GetCount(), 2);
    EXPECT_EQ(m[0].comment, SlotDescriptor::Write(0, setting.string(), "from file"));
    EXPECT_EQ(m[1].comment.rfind("3,", 0), 0u) << m[1].comment;
    EXPECT_EQ(m.intern_version, "LIB_A");
    EXPECT_EQ(m.title, "Factory");
    EXPECT_EQ(m.version, "5");

    // Loading merges into a table whose other rows hold something.
    auto f = MakeEditor();
    f->SetSlotName(LIB_PRESET, 5, "kept");
    f->SetSlotComment(LIB_PRESET, 5, "kept comment");
    f->LoadPresetLibFile(dir / "lib.cdlb");
    EXPECT_TRUE(prompts.Boxes().empty()) << ::testing::PrintToString(prompts.Boxes());
    const LibraryTab& t = f->PresetTab();
    EXPECT_EQ(t.rows[0].path, setting.string());
    EXPECT_EQ(t.rows[3].name, "three");
    EXPECT_EQ(t.rows[3].comment, "third, with a comma");
    EXPECT_EQ(IntValue(f->PresetLib[0], setKey), 7);
    EXPECT_EQ(IntValue(f->PresetLib[3], preKey), 11);
    EXPECT_EQ(t.rows[5].name, "kept");
    EXPECT_EQ(t.rows[5].comment, "kept comment");
    EXPECT_EQ(t.rows[1].name, "empty");
    EXPECT_EQ(f->PresetLib[1].GetCount(), 0);
    EXPECT_EQ(t.title, "Factory");
    EXPECT_EQ(t.version, 5);
    EXPECT_EQ(t.actversion, "5");
    EXPECT_EQ(t.comment, "two lines\nof comment");
}

TEST_F(LibraryEditorTest, EachSlotKeepsOnlyWhatItsFileHeldAndItsKindStores)
{
    // The sample's marked objects are all preset objects too: one of each
    // combination is made here.
    ObjectList& t = Template();
    t.Find(FirstKey(t, IsPresetOnly, 0))->mark = 0;                 // preset only
    t.Find(FirstKey(t, IsPresetOnly, 1))->SetFlag(OF_PRESET, false); // mark only
    auto e = MakeEditor();
    // Files holding every object of the type, or only its preset objects.
    ASSERT_EQ(e->ImportSettingFile(SlotFile("all.cset", 0xFFFFFFFFu, {})), 0);
    ASSERT_EQ(e->ImportPresetFile(SlotFile("all.cprs", 0xFFFFFFFFu, {}), 1), 0);
    ASSERT_EQ(e->ImportPresetFile(SlotFile("presets.cprs", 0x20, {}), 2), 0);
    ASSERT_EQ(e->ImportPresetFile(SlotFile("settings.cprs", 0x8, {}), 4), 0);
    ASSERT_EQ(e->SaveLib(dir / "lib.cdlb", LIB_PRESET), 1);
    const DeviceObjectMap m = ReadLibrary(dir / "lib.cdlb");
    ASSERT_EQ(m.GetCount(), 4);
    auto marked = [](const ObjectO& o) { return (o.GetFlagWord() & 0x100) != 0; };
    EXPECT_EQ(KeysOf(m[0]), TemplateKeys(t, [&](const ObjectO& o) { return o.IsSysParam(); }));
    EXPECT_EQ(KeysOf(m[1]), TemplateKeys(t, [&](const ObjectO& o) { return o.IsPreset() || marked(o); }));
    // Objects the file did not hold came from the template only: never written.
    EXPECT_EQ(KeysOf(m[2]), TemplateKeys(t, [&](const ObjectO& o) { return o.IsPreset(); }));
    EXPECT_EQ(KeysOf(m[2]).size() + 1, KeysOf(m[1]).size());
    // A preset slot whose objects are all filtered out is still written, empty.
    EXPECT_EQ(KeysOf(m[3]), TemplateKeys(t, [&](const ObjectO& o) { return o.IsSysParam() && (o.IsPreset() || marked(o)); }));
    EXPECT_EQ(SlotDescriptor::Read(m[3].comment).slot, 4);
}

TEST_F(LibraryEditorTest, SpeakersAreNumberedFromPPlusOneAndOldSpeakerLibrariesFrom25)
{
    SetTemplateCount(4, 32);
    auto e = MakeEditor();
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    ASSERT_EQ(e->ImportSpeakerFile(SlotFile("a.cspk", 0x120, {{preKey, 3}}, "spk a"), 0), 0);
    ASSERT_EQ(e->ImportSpeakerFile(SlotFile("b.cspk", 0x120, {{preKey, 4}}, "spk b"), 2), 0);
    ASSERT_EQ(e->SaveLib(dir / "spk.cslb", LIB_SPEAKER), 1);
    const DeviceObjectMap m = ReadLibrary(dir / "spk.cslb");
    ASSERT_EQ(m.GetCount(), 2);
    EXPECT_EQ(SlotDescriptor::Read(m[0].comment).slot, 33);
    EXPECT_EQ(SlotDescriptor::Read(m[1].comment).slot, 35);
    EXPECT_EQ(m.intern_version, "SPKLIB_A");

    auto f = MakeEditor();
    f->LoadSpeakerLibFile(dir / "spk.cslb");
    EXPECT_TRUE(prompts.Boxes().empty()) << ::testing::PrintToString(prompts.Boxes());
    EXPECT_EQ(f->SpeakerTab().rows[0].name, "a");
    EXPECT_EQ(f->SpeakerTab().rows[2].comment, "spk b");
    EXPECT_EQ(IntValue(f->SpeakerLib[2], preKey), 4);
    EXPECT_EQ(f->SpeakerTab().rows[1].name, "empty");

    // An old speaker library counts from 25 whatever P is; a descriptor
    // without a comment field shows eight hyphens.
    LibraryFile("old.cslb", {{"25,/x/first.cspk", {{preKey, 1}}, "first"}, {"27,,third", {{preKey, 2}}, "named"}}, "");
    LogCapture log;
    auto g = MakeEditor();
    g->LoadSpeakerLibFile(dir / "old.cslb");
    EXPECT_EQ(g->SpeakerTab().rows[0].name, "first");
    EXPECT_EQ(g->SpeakerTab().rows[0].path, "/x/first.cspk");
    EXPECT_EQ(g->SpeakerTab().rows[0].comment, "--------");
    EXPECT_EQ(g->SpeakerTab().rows[2].name, "named");
    EXPECT_EQ(g->SpeakerTab().rows[2].comment, "third");
    EXPECT_EQ(IntValue(g->SpeakerLib[2], preKey), 2);
    EXPECT_EQ(log.With("Import older Library version").size(), 1u);
}

TEST_F(LibraryEditorTest, AnOldPresetLibraryMovesItsSpeakerSelectionsToTheTypesNumbering)
{
    std::vector<uint32_t> selections;
    for (int k = 0; k < 8; ++k)
        if (Template().FindT<int>(ObjectKey::Make(5, static_cast<uint16_t>(14 + k))))
            selections.push_back(ObjectKey::Make(5, static_cast<uint16_t>(14 + k)));
    ASSERT_GE(selections.size(), 3u);
    struct Case {
        int presets;
        bool speakerTypes;
        int from25, from0, from3;
    };
    const Case cases[] = {{32, true, 33, -1, 11}, {24, true, 25, -1, 3}, {32, false, 25, -1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.presets << (c.speakerTypes ? " with" : " without") << " speaker types");
        templates = TemplateLists();
        SetTemplateCount(4, c.presets);
        LibraryFile("old.cdlb", {{"2,,c", {{selections[0], 25}, {selections[1], 0}, {selections[2], 3}}}}, "");
        LibraryEditor e(Context(), prompts);
        e.AddPresetType(kType, kTypeName);
        if (c.speakerTypes)
            e.AddSpeakerType(kType, kTypeName);
        LogCapture log;
        e.LoadPresetLibFile(dir / "old.cdlb");
        EXPECT_EQ(IntValue(e.PresetLib[2], selections[0]), c.from25);
        EXPECT_EQ(IntValue(e.PresetLib[2], selections[1]), c.from0);
        EXPECT_EQ(IntValue(e.PresetLib[2], selections[2]), c.from3);
        const auto lines = log.With("LibraryDialogC::LoadPresetLib: Import Preset=2 [");
        EXPECT_EQ(lines.size(), selections.size());
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "LibraryDialogC::LoadPresetLib: Import Preset=2 [0] SpeakerOld=25 newval=" +
                                std::to_string(c.from25)),
                  lines.end())
            << ::testing::PrintToString(lines);
        EXPECT_EQ(log.With("Importing old preset lib. => Need to update speaker lib").size(), 1u);
    }
    // A current library is not upgraded.
    LibraryFile("new.cdlb", {{"2,,c", {{selections[0], 25}}}});
    auto e = MakeEditor();
    e->LoadPresetLibFile(dir / "new.cdlb");
    EXPECT_EQ(IntValue(e->PresetLib[2], selections[0]), 25);
}

TEST_F(LibraryEditorTest, AMismatchingEntryStopsTheLoadKeepingTheRowsBefore)
{
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    struct Case {
        const char* what;
        Entry third;
        const char* box;
    };
    Entry otherType{"3,,c3", {{preKey, 3}}, "third", 121, kTypeName};
    Entry otherDevice{"3,,c3", {{preKey, 3}}, "third", kType, "Vorn44-HP"};
    const Case cases[] = {{"type", otherType, "Incompatible library type"},
                          {"device", otherDevice, "Incompatible device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.Forget();
        LibraryFile("mixed.cdlb", {{"1,,c1", {{preKey, 1}}, "first"}, {"2,,c2", {{preKey, 2}}, "second"}, c.third,
                                   {"4,,c4", {{preKey, 4}}, "fourth"}});
        auto e = MakeEditor();
        e->LoadPresetLibFile(dir / "mixed.cdlb");
        EXPECT_EQ(prompts.exclamations, std::vector<std::string>{c.box});
        EXPECT_EQ(e->PresetTab().rows[1].name, "first");
        EXPECT_EQ(e->PresetTab().rows[2].name, "second");
        EXPECT_EQ(IntValue(e->PresetLib[2], preKey), 2);
        EXPECT_EQ(e->PresetTab().rows[3].name, "empty");
        EXPECT_EQ(e->PresetTab().rows[4].name, "empty");
        EXPECT_EQ(e->PresetLib[3].GetCount(), 0);
        EXPECT_EQ(e->PresetTab().title, "libname") << "the head is not applied after a stop";
        EXPECT_EQ(e->PresetTab().version, 0);

        // The first entry already mismatching changes nothing.
        prompts.Forget();
        LibraryFile("first.cdlb", {c.third});
        auto f = MakeEditor();
        f->LoadPresetLibFile(dir / "first.cdlb");
        EXPECT_EQ(prompts.exclamations, std::vector<std::string>{c.box});
        for (const LibrarySlotRow& r : f->PresetTab().rows)
            EXPECT_TRUE(r.path.empty() && r.comment.empty());
    }
    // The speaker tab spells the type box with a capital L.
    prompts.Forget();
    LibraryFile("spk.cslb", {{"25,,c", {{preKey, 1}}, "s", 121, kTypeName}}, "SPKLIB_A");
    auto e = MakeEditor();
    e->LoadSpeakerLibFile(dir / "spk.cslb");
    EXPECT_EQ(prompts.exclamations, std::vector<std::string>{"Incompatible Library type"});
}

TEST_F(LibraryEditorTest, EntriesOutsideTheTableAreDroppedWithTheirBoxAndTheRestLoads)
{
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    LibraryFile("wide.cdlb", {{"30,,too high", {{preKey, 30}}},
                              {"-3,,negative", {{preKey, 9}}},
                              {"x,,not a number", {{preKey, 8}}},
                              {"24,,last", {{preKey, 24}}, "last row"}});
    auto e = MakeEditor();
    e->LoadPresetLibFile(dir / "wide.cdlb");
    EXPECT_EQ(prompts.oks, (std::vector<std::string>{"Preset Number 30 is to high for list. Will be removed",
                                                     "Preset Number -3 is to high for list. Will be removed"}));
    EXPECT_EQ(e->PresetTab().rows[24].name, "last row");
    EXPECT_EQ(IntValue(e->PresetLib[24], preKey), 24);
    EXPECT_EQ(e->PresetLib.GetCount(), 25) << "rows and entries stay paired";
    EXPECT_EQ(e->PresetTab().title, "Lib title");

    prompts.Forget();
    LibraryFile("wide.cslb", {{"24,,below", {{preKey, 1}}}, {"97,,above", {{preKey, 2}}}, {"96,,last", {{preKey, 3}}, "last"}},
                "SPKLIB_A");
    e->LoadSpeakerLibFile(dir / "wide.cslb");
    EXPECT_EQ(prompts.oks, (std::vector<std::string>{"Preset Number 24 is invalid. Will be removed",
                                                     "Preset Number 97 is invalid. Will be removed"}));
    EXPECT_EQ(e->SpeakerTab().rows[71].name, "last");
    EXPECT_EQ(e->SpeakerLib.GetCount(), 73);
    EXPECT_EQ(e->SpeakerLib[72].GetCount(), 0) << "the extra speaker entry is never filled";
}

TEST_F(LibraryEditorTest, AnUnreadableLibraryKeepsTheHeadAndSaysSo)
{
    auto good = MakeEditor();
    ASSERT_EQ(good->ImportPresetFile(SlotFile("p.cprs", 0x20, {}), 1), 0);
    ASSERT_EQ(good->SaveLib(dir / "good.cdlb", LIB_PRESET), 1);
    std::string enc;
    CryptClass2::CryptData(enc, ReadPlain(dir / "good.cdlb"), "VEXMORNanother maker");
    std::ofstream(dir / "otherkey.cdlb", std::ios::binary) << enc;
    WriteFile("garbage.dlb", "<root><head><title>x</title></head><objectlist><body><object dtype=\"nonsense\"/>");
    WriteFile("empty.cdlb", "");
    const char* files[] = {"otherkey.cdlb", "garbage.dlb", "empty.cdlb", "missing.cdlb"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        prompts.Forget();
        auto e = MakeEditor();
        e->PresetTab().title = "mine";
        e->PresetTab().version = 12;
        e->PresetTab().comment = "my comment";
        e->PresetTab().actversion = "12";
        e->LoadPresetLibFile(dir / file);
        EXPECT_EQ(prompts.exclamations, std::vector<std::string>{"Invalid library file"});
        EXPECT_EQ(e->PresetTab().title, "mine");
        EXPECT_EQ(e->PresetTab().version, 12);
        EXPECT_EQ(e->PresetTab().comment, "my comment");
        EXPECT_EQ(e->PresetTab().actversion, "12");
        EXPECT_EQ(e->PresetTab().rows[1].name, "empty");
    }
}

TEST_F(LibraryEditorTest, AWrittenFileCarriesTheExtensionOfWhatItHolds)
{
    struct Case {
        bool debug;
        const char* asked;
        const char* written;
        bool enciphered;
    };
    const Case cases[] = {{false, "lib.dlb", "lib.cdlb", true},   {false, "lib.cdlb", "lib.cdlb", true},
                          {false, "lib", "lib.cdlb", true},       {true, "lib.cdlb", "lib.dlb", false},
                          {true, "lib.dlb", "lib.dlb", false}};
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.debug << " " << c.asked);
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        debug = c.debug;
        manufacturer = true;
        auto e = MakeEditor();
        ASSERT_EQ(e->ImportPresetFile(SlotFile("p.cprs", 0x20, {{preKey, 5}}), 1), 0);
        fs::path written;
        ASSERT_EQ(e->SaveLib(dir / "out" / c.asked, LIB_PRESET, &written), 1);
        EXPECT_EQ(written, dir / "out" / c.written);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
        std::string bytes;
        ASSERT_TRUE(LoadFileBounded(written, bytes, 1 << 26));
        EXPECT_EQ(bytes.rfind("<?xml", 0) != 0, c.enciphered);
        // Read back at the user level (enciphered files) or the manufacturer level.
        manufacturer = !c.enciphered;
        auto f = MakeEditor();
        f->LoadPresetLibFile(written);
        EXPECT_EQ(IntValue(f->PresetLib[1], preKey), 5);
    }
    // Below the manufacturer level a plain library is not the user's to read.
    debug = false;
    manufacturer = false;
    prompts.Forget();
    auto g = MakeEditor();
    g->LoadPresetLibFile(dir / "out" / "lib.dlb");
    EXPECT_EQ(prompts.exclamations, std::vector<std::string>{"Invalid library file"});
}

TEST_F(LibraryEditorTest, StoreAsDefaultWritesTheTypesFolderAndAFailedStoreKeepsTheOldFile)
{
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    auto e = MakeEditor();
    ASSERT_EQ(e->ImportPresetFile(SlotFile("p.cprs", 0x20, {{preKey, 5}}), 1), 0);
    e->StorePresetLib(false);
    const fs::path def = dir / "Products" / kTypeName / (kTypeName + ".cdlb");
    ASSERT_TRUE(fs::exists(def));
    EXPECT_EQ(prompts.status,
              std::vector<std::string>{"to use default lib please restart PC-Software|5000|65280"});
    EXPECT_EQ(prompts.oks, std::vector<std::string>{"to use default lib please restart PC-Software"});
    EXPECT_TRUE(prompts.specs.empty()) << "no file chooser for the default location";
    EXPECT_EQ(IntValue(ReadLibrary(def)[0], preKey), 5);

    // A store that fails leaves the installed default as it was.
    std::string before;
    ASSERT_TRUE(LoadFileBounded(def, before, 1 << 26));
    prompts.Forget();
    key = "short";
    e->StorePresetLib(false);
    EXPECT_EQ(prompts.status, std::vector<std::string>{"Error on storing Library|5000|255"});
    ASSERT_EQ(prompts.exclamations.size(), 1u);
    EXPECT_NE(prompts.exclamations[0].find(def.string()), std::string::npos) << prompts.exclamations[0];
    std::string after;
    ASSERT_TRUE(LoadFileBounded(def, after, 1 << 26));
    EXPECT_EQ(after, before);
    key = kKey;

    // A type whose folder is missing, or whose name is no plain folder name.
    for (const char* name : {"Vorn44-HP", "..", "bad\x01name", "C:Vorn44-SP"}) {
        SCOPED_TRACE(name);
        prompts.Forget();
        auto f = MakeEditor(kType, name);
        f->StorePresetLib(false);
        EXPECT_EQ(prompts.status, std::vector<std::string>{"Error on storing Library|5000|255"});
        EXPECT_EQ(prompts.exclamations.size(), 1u);
        EXPECT_TRUE(prompts.oks.empty());
    }
    EXPECT_FALSE(fs::exists(dir / "Products" / "Vorn44-HP"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Products" / kTypeName), fs::directory_iterator()), 1)
        << "nothing else written into the type's folder";

    // "Store" asks for the file in the type's folder and reports nothing on success.
    prompts.Forget();
    prompts.files = {dir / "chosen.cslb"};
    e->StoreSpeakerLib();
    ASSERT_EQ(prompts.specs.size(), 1u);
    EXPECT_EQ(prompts.specs[0].title, "Save speaker library as");
    EXPECT_EQ(prompts.specs[0].patterns, "*.cslb");
    EXPECT_EQ(prompts.specs[0].folder, dir / "Products" / kTypeName);
    EXPECT_EQ(prompts.specs[0].proposedName, kTypeName + ".cslb");
    EXPECT_TRUE(fs::exists(dir / "chosen.cslb"));
    EXPECT_TRUE(prompts.status.empty() && prompts.Boxes().empty());
}

TEST_F(LibraryEditorTest, AWrongKindWritesNothingAndLogsIt)
{
    auto e = MakeEditor();
    LogCapture log;
    EXPECT_EQ(e->SaveLib(dir / "x.cdlb", 2), 0);
    e->StoreLib(-1, false);
    EXPECT_FALSE(fs::exists(dir / "x.cdlb"));
    EXPECT_EQ(log.With("VornN::SaveSpeakerLib: Error wrong mode ").size(), 2u);
    LibraryEditor bare(Context(), prompts);
    EXPECT_EQ(bare.SaveLib(dir / "x.cdlb", LIB_PRESET), 0);
    EXPECT_FALSE(fs::exists(dir / "x.cdlb"));
}

} // namespace
} // namespace libtest
