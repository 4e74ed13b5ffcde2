// Single object-list files into library slots: result codes and boxes, the
// row's Open button, dropped files, Load Default, Rebuild, and the export of
// one speaker.

#include "LibraryEditorFixture.h"

namespace libtest {
namespace {

TEST_F(LibraryEditorTest, ImportsAnswerWithTheirCodesAndBoxesAndChangeNothingOnFailure)
{
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    const fs::path good = SlotFile("good.cprs", 0x20, {{preKey, 9}});
    const fs::path goodSpk = SlotFile("good.cspk", 0x120, {{preKey, 9}});
    const fs::path empty = WriteFile("empty.cprs", "");
    const fs::path invalid = WriteFile("invalid.cprs", "<root><objectlist><body><object id=\"1\" dtype=\"bogus\"/>");
    const fs::path invalidSpk = WriteFile("invalid.cspk", "not xml at all");
    const fs::path otherType = SlotFile("type.cprs", 0x20, {{preKey, 9}}, "c", 121);
    const fs::path otherName = SlotFile("name.cprs", 0x20, {{preKey, 9}}, "c", kType, "Vorn44-HP");
    const fs::path otherNameSet = SlotFile("name.cset", 0x8, {}, "c", kType, "Vorn44-HP");
    const fs::path otherTypeSpk = SlotFile("type.cspk", 0x20, {{preKey, 9}}, "c", 121);
    const fs::path otherNameSpk = SlotFile("name.cspk", 0x20, {{preKey, 9}}, "c", kType, "Vorn44-HP");
    // Enciphered content under a plain name: at the manufacturer level it is
    // parsed as it is and so is malformed.
    fs::copy_file(good, dir / "cipher.prs");
    struct Case {
        const char* what;
        std::function<int(LibraryEditor&)> import;
        int code;
        std::string box; // "" none
    };
    const Case cases[] = {
        {"preset", [&](LibraryEditor& e) { return e.ImportPresetFile(good, 2); }, 0, ""},
        // A file that gives nothing to read is named to the user.
        {"preset empty", [&](LibraryEditor& e) { return e.ImportPresetFile(empty, 2); }, -1,
         "Error Reading File\n" + empty.string()},
        {"preset missing", [&](LibraryEditor& e) { return e.ImportPresetFile(dir / "no.cprs", 2); }, -1,
         "Error Reading File\n" + (dir / "no.cprs").string()},
        {"preset invalid", [&](LibraryEditor& e) { return e.ImportPresetFile(invalid, 2); }, -2, "Invalid XML"},
        {"preset cipher as plain", [&](LibraryEditor& e) { return e.ImportPresetFile(dir / "cipher.prs", 2); }, -2,
         "Invalid XML"},
        {"preset type", [&](LibraryEditor& e) { return e.ImportPresetFile(otherType, 2); }, -3,
         "Incompatible Library type"},
        {"preset device", [&](LibraryEditor& e) { return e.ImportPresetFile(otherName, 2); }, -4,
         "Incompatible device"},
        {"preset into slot 0", [&](LibraryEditor& e) { return e.ImportPresetFile(good, 0); }, -10, ""},
        {"preset past the table", [&](LibraryEditor& e) { return e.ImportPresetFile(good, 25); }, -10, ""},
        {"setting device", [&](LibraryEditor& e) { return e.ImportSettingFile(otherNameSet); }, -4, "Incompatible device"},
        {"speaker", [&](LibraryEditor& e) { return e.ImportSpeakerFile(goodSpk, 2); }, 0, ""},
        {"speaker invalid", [&](LibraryEditor& e) { return e.ImportSpeakerFile(invalidSpk, 2); }, -1, ""},
        {"speaker type", [&](LibraryEditor& e) { return e.ImportSpeakerFile(otherTypeSpk, 2); }, -2,
         "Incompatible Library type"},
        {"speaker device", [&](LibraryEditor& e) { return e.ImportSpeakerFile(otherNameSpk, 2); }, -3,
         "Incompatible device"},
        {"speaker past the table", [&](LibraryEditor& e) { return e.ImportSpeakerFile(goodSpk, 72); }, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.Forget();
        auto e = MakeEditor();
        EXPECT_EQ(c.import(*e), c.code);
        if (!c.box.empty())
            EXPECT_EQ(prompts.Boxes(), std::vector<std::string>{c.box});
        else
            EXPECT_TRUE(prompts.Boxes().empty()) << ::testing::PrintToString(prompts.Boxes());
        const bool speaker = std::string(c.what).rfind("speaker", 0) == 0;
        const LibrarySlotRow& row = (speaker ? e->SpeakerTab() : e->PresetTab()).rows[2];
        const DeviceObjectMap& lib = speaker ? e->SpeakerLib : e->PresetLib;
        if (c.code == 0) {
            EXPECT_EQ(row.name, "good") << "the file's title, not the name inside it";
            EXPECT_EQ(row.comment, "from file");
            EXPECT_EQ(IntValue(lib[2], preKey), 9);
        } else {
            EXPECT_EQ(row.name, "empty");
            EXPECT_TRUE(row.path.empty());
            EXPECT_EQ(lib[2].GetCount(), 0);
        }
    }
    LibraryEditor none(Context(), prompts);
    EXPECT_EQ(none.ImportPresetFile(good, 1), -5);
    EXPECT_EQ(none.ImportSettingFile(good), -5);
    EXPECT_EQ(none.ImportSpeakerFile(goodSpk, 0), -1);
}

TEST_F(LibraryEditorTest, TheImportedListHoldsTheTemplateButMarksOnlyWhatTheFileHeld)
{
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    const uint32_t other = FirstKey(Template(), IsPresetOnly, 1);
    ObjectList only = Template();
    only.type = kType;
    only.name = kTypeName;
    for (int i = only.GetCount() - 1; i >= 0; --i)
        if (only.GetKey(i) != preKey)
            only.RemoveObject(only.GetKey(i));
    const fs::path file = WriteFile("one.cprs", WriteObjectList(only, 0xFFFFFFFFu, false, false));
    auto e = MakeEditor();
    ASSERT_EQ(e->ImportPresetFile(file, 1), 0);
    EXPECT_EQ(e->PresetLib[1].GetCount(), Template().GetCount());
    EXPECT_TRUE(e->PresetLib[1].Find(preKey)->IsClean());
    EXPECT_FALSE(e->PresetLib[1].Find(other)->IsClean());
}

TEST_F(LibraryEditorTest, TheOpenButtonAsksForTheRowsKindOfFile)
{
    struct Case {
        int kind, row;
        bool manufacturer;
        const char* title;
        const char* type;
        const char* patterns;
        const char* defaultExt;
    };
    const Case cases[] = {
        {LIB_PRESET, 0, true, "Open Device Setting From", "Setting File", "*.set *.cset", "*.set"},
        {LIB_PRESET, 3, true, "Open Preset From", "Preset File", "*.prs *.cprs", "*.prs"},
        {LIB_PRESET, 3, false, "Open Preset From", "Preset File", "*.cprs", "*.cprs"},
        {LIB_SPEAKER, 1, false, "Open Speaker From", "Speaker File", "*.cspk", "*.cspk"},
        {LIB_SPEAKER, 1, true, "Open Speaker From", "Speaker File", "*.spk *.cspk", "*.spk"},
    };
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    const fs::path setting = SlotFile("s.cset", 0x8, {});
    const fs::path preset = SlotFile("p.cprs", 0x20, {{preKey, 4}});
    const fs::path speaker = SlotFile("k.cspk", 0x120, {{preKey, 4}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        manufacturer = c.manufacturer;
        prompts.Forget();
        prompts.files = {c.kind == LIB_SPEAKER ? speaker : c.row == 0 ? setting : preset};
        auto e = MakeEditor();
        if (c.kind == LIB_SPEAKER)
            e->OpenSpeakerSlot(c.row);
        else
            e->OpenPresetSlot(c.row);
        ASSERT_EQ(prompts.specs.size(), 1u);
        EXPECT_EQ(prompts.specs[0].title, c.title);
        EXPECT_EQ(prompts.specs[0].typeName, c.type);
        EXPECT_EQ(prompts.specs[0].patterns, c.patterns);
        EXPECT_EQ(prompts.specs[0].defaultExt, c.defaultExt);
        EXPECT_FALSE(prompts.specs[0].save);
        const LibraryTab& tab = c.kind == LIB_SPEAKER ? e->SpeakerTab() : e->PresetTab();
        EXPECT_FALSE(tab.rows[static_cast<size_t>(c.row)].path.empty()) << "the chosen file was imported";
    }
    // Cancelling imports nothing.
    prompts.Forget();
    auto e = MakeEditor();
    e->OpenPresetSlot(2);
    EXPECT_EQ(prompts.specs.size(), 1u);
    EXPECT_TRUE(e->PresetTab().rows[2].path.empty());
}

TEST_F(LibraryEditorTest, DroppedFilesFillConsecutiveRowsAndThoseBeyondTheTableAreSkipped)
{
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    const fs::path set = SlotFile("set.cset", 0x8, {});
    std::vector<fs::path> presets;
    for (int i = 1; i <= 3; ++i)
        presets.push_back(SlotFile("p" + std::to_string(i) + ".cprs", 0x20, {{preKey, i}}));
    struct Case {
        int line;
        std::vector<fs::path> files;
        std::vector<std::pair<int, std::string>> filled; // row, name
        int skipped;
    };
    const Case cases[] = {
        {0, {set, presets[0], presets[1]}, {{0, "set"}, {1, "p1"}, {2, "p2"}}, 0},
        {4, presets, {{4, "p1"}, {5, "p2"}, {6, "p3"}}, 0},
        {23, presets, {{23, "p1"}, {24, "p2"}}, 1},
        {25, presets, {}, 3},
        {1000000, presets, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        prompts.Forget();
        auto e = MakeEditor();
        e->DropPresetFiles(c.line, c.files);
        int filled = 0;
        for (size_t r = 0; r < e->PresetTab().rows.size(); ++r)
            filled += e->PresetTab().rows[r].path.empty() ? 0 : 1;
        EXPECT_EQ(filled, static_cast<int>(c.filled.size()));
        for (const auto& [row, name] : c.filled)
            EXPECT_EQ(e->PresetTab().rows[static_cast<size_t>(row)].name, name) << row;
        EXPECT_EQ(e->PresetLib.GetCount(), 25);
        if (c.skipped)
            EXPECT_EQ(prompts.oks, std::vector<std::string>{std::to_string(c.skipped) +
                                                            " dropped file(s) did not fit below the last row and "
                                                            "were skipped"});
        else
            EXPECT_TRUE(prompts.oks.empty());
    }
    // A failing file shows its box and the next file still takes the next row.
    prompts.Forget();
    const fs::path bad = SlotFile("bad.cspk", 0x120, {}, "c", 121);
    const fs::path spk = SlotFile("spk.cspk", 0x120, {{preKey, 1}});
    auto e = MakeEditor();
    e->DropSpeakerFiles(70, {bad, spk, spk});
    EXPECT_EQ(prompts.exclamations, std::vector<std::string>{"Incompatible Library type"});
    EXPECT_TRUE(e->SpeakerTab().rows[70].path.empty());
    EXPECT_EQ(e->SpeakerTab().rows[71].name, "spk");
    EXPECT_EQ(prompts.oks.size(), 1u);
    EXPECT_EQ(e->SpeakerLib[72].GetCount(), 0);
}

TEST_F(LibraryEditorTest, LoadDefaultFillsOnlyFreeRowsAndStopsAtTheFirstFailure)
{
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    auto e = MakeEditor();
    e->SetSlotName(LIB_PRESET, 2, "Named");
    e->SetSlotName(LIB_PRESET, 3, "");
    prompts.files = {SlotFile("default.cprs", 0x20, {{preKey, 6}})};
    e->LoadDefaultPresets();
    EXPECT_EQ(prompts.specs.at(0).title, "Open Preset From");
    EXPECT_EQ(e->PresetTab().rows[0].path, "") << "the setting row is not a preset";
    EXPECT_EQ(e->PresetTab().rows[2].name, "Named");
    EXPECT_EQ(e->PresetLib[2].GetCount(), 0);
    for (int r : {1, 3, 4, 24}) {
        EXPECT_EQ(e->PresetTab().rows[static_cast<size_t>(r)].name, "default") << r;
        EXPECT_EQ(IntValue(e->PresetLib[r], preKey), 6) << r;
    }
    // A file of another type: one box, nothing filled.
    prompts.Forget();
    auto f = MakeEditor();
    prompts.files = {SlotFile("other.cprs", 0x20, {}, "c", 121)};
    f->LoadDefaultPresets();
    EXPECT_EQ(prompts.exclamations, std::vector<std::string>{"Incompatible Library type"});
    for (const LibrarySlotRow& r : f->PresetTab().rows)
        EXPECT_TRUE(r.path.empty());

    prompts.Forget();
    prompts.files = {SlotFile("spk.cspk", 0x120, {{preKey, 2}})};
    f->SetSlotName(LIB_SPEAKER, 0, "Mine");
    f->LoadDefaultSpeakers();
    EXPECT_EQ(prompts.specs.at(0).title, "Open Speaker From");
    EXPECT_EQ(f->SpeakerTab().rows[0].name, "Mine");
    EXPECT_EQ(f->SpeakerTab().rows[1].name, "spk");
    EXPECT_EQ(f->SpeakerTab().rows[71].name, "spk");
}

TEST_F(LibraryEditorTest, RebuildAsksWithTheListReadsOnlyLocalPresetFilesAndPrefixesOnce)
{
    const uint32_t preKey = FirstKey(Template(), IsPresetOnly);
    const fs::path one = SlotFile("one.cprs", 0x20, {{preKey, 1}}, "first");
    const fs::path two = SlotFile("two.cprs", 0x20, {{preKey, 2}}, "second");
    fs::create_directories(dir / "folder.cprs");
    fs::create_symlink(one, dir / "link.cprs");
    WriteFile("secret.txt", "x");
    // A library of someone else's, recording paths that are not all preset files.
    LibraryFile("theirs.cdlb", {{"1," + one.string() + ",c1", {{preKey, 10}}},
                                {"2," + two.string() + ",c2", {{preKey, 20}}},
                                {"3," + (dir / "secret.txt").string() + ",c3", {{preKey, 30}}},
                                {"4,\\\\server\\share\\p.cprs,c4", {{preKey, 40}}},
                                {"5," + (dir / "folder.cprs").string() + ",c5", {{preKey, 50}}},
                                {"6," + (dir / "link.cprs").string() + ",c6", {{preKey, 60}}},
                                {"7,relative.cprs,c7", {{preKey, 70}}}});
    auto e = MakeEditor();
    e->LoadPresetLibFile(dir / "theirs.cdlb");

    // Declined: nothing read.
    prompts.yes = false;
    e->RebuildPresets();
    ASSERT_EQ(prompts.questions.size(), 1u);
    const std::string& q = prompts.questions[0];
    EXPECT_NE(q.find(one.string()), std::string::npos) << q;
    EXPECT_NE(q.find(two.string()), std::string::npos) << q;
    EXPECT_NE(q.find("secret.txt"), std::string::npos) << "the skipped paths are listed too: " << q;
    EXPECT_EQ(IntValue(e->PresetLib[1], preKey), 10);
    EXPECT_EQ(e->PresetTab().rows[1].comment, "c1");

    // Accepted: the two preset files are read again; the others are left alone.
    prompts.yes = true;
    fs::remove(two); // gone meanwhile: its row keeps its list and gets no prefix
    e->RebuildPresets();
    EXPECT_EQ(IntValue(e->PresetLib[1], preKey), 1);
    EXPECT_EQ(e->PresetTab().rows[1].comment, "rebuildfirst");
    EXPECT_EQ(IntValue(e->PresetLib[2], preKey), 20);
    EXPECT_EQ(e->PresetTab().rows[2].comment, "c2");
    for (int r = 3; r <= 7; ++r) {
        EXPECT_EQ(IntValue(e->PresetLib[r], preKey), r * 10) << r;
        EXPECT_EQ(e->PresetTab().rows[static_cast<size_t>(r)].comment, "c" + std::to_string(r)) << r;
    }
    // Again: the prefix is not piled up.
    e->RebuildPresets();
    EXPECT_EQ(e->PresetTab().rows[1].comment, "rebuildfirst");
}

TEST_F(LibraryEditorTest, AnExportedSpeakerHoldsOnlyTheMarkedObjectsReadFromItsFile)
{
    // The sample's preset objects are all marked: one is made a plain preset object.
    ObjectList& t = Template();
    const uint32_t marked = FirstKey(t, IsPresetOnly, 0);
    const uint32_t markedToo = FirstKey(t, IsPresetOnly, 1);
    const uint32_t presetOnly = FirstKey(t, IsPresetOnly, 2);
    t.Find(presetOnly)->mark = 0;
    ObjectList only = t;
    only.type = kType;
    only.name = kTypeName;
    for (int i = only.GetCount() - 1; i >= 0; --i)
        if (only.GetKey(i) != marked && only.GetKey(i) != presetOnly)
            only.RemoveObject(only.GetKey(i));
    only.FindT<int>(marked)->data = {77};
    const fs::path file = WriteFile("in.cspk", WriteObjectList(only, 0xFFFFFFFFu, false, false));
    struct Case {
        bool debug;
        const char* asked;
        const char* written;
    };
    const Case cases[] = {{false, "out.spk", "out.cspk"}, {true, "dbg.cspk", "dbg.spk"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        debug = c.debug;
        prompts.Forget();
        auto e = MakeEditor();
        ASSERT_EQ(e->ImportSpeakerFile(file, 1), 0);
        prompts.files = {dir / c.asked};
        e->ExportSpeaker(1);
        EXPECT_EQ(prompts.specs.at(0).title, "Export Speaker");
        EXPECT_EQ(prompts.specs.at(0).patterns, c.debug ? "*.spk" : "*.cspk");
        ASSERT_TRUE(fs::exists(dir / c.written));
        EXPECT_FALSE(fs::exists(dir / c.asked) && std::string(c.asked) != c.written);
        ObjectList back;
        ASSERT_EQ(ParseObjectList(back, ReadPlain(dir / c.written), 0xFFFFFFFFu, true), 0);
        EXPECT_EQ(back.GetCount(), 1);
        EXPECT_EQ(IntValue(back, marked), 77);
        EXPECT_EQ(back.Find(markedToo), nullptr) << "marked but only from the template";
        EXPECT_EQ(e->SpeakerLib[1].GetCount(), 2) << "the export drops the unread objects from the library itself";
    }
    // A row never filled exports a list without objects; a failed write is reported with its path.
    debug = false;
    prompts.Forget();
    auto e = MakeEditor();
    prompts.files = {dir / "none.cspk", dir / "missing" / "x.cspk"};
    e->ExportSpeaker(0);
    ObjectList back;
    ASSERT_EQ(ParseObjectList(back, ReadPlain(dir / "none.cspk"), 0xFFFFFFFFu, true), 0);
    EXPECT_EQ(back.GetCount(), 0);
    e->ExportSpeaker(0);
    ASSERT_EQ(prompts.exclamations.size(), 1u);
    EXPECT_NE(prompts.exclamations[0].find((dir / "missing" / "x.cspk").string()), std::string::npos);
}

} // namespace
} // namespace libtest
