#pragma once
// The library editor over the sample installation's per-type object lists,
// with the user's answers scripted and the files in a folder of the test's own.

#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/Log.h"
#include "library/LibraryEditor.h"
#include "model/ObjectXml.h"
#include "model/SlotDescriptor.h"

#include "InstalledTemplates.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace libtest {

namespace fs = std::filesystem;

inline const std::string kKey = "VEXMORNVeltano Sample";
constexpr int kType = 120; // Vorn44-SP: 24 presets, 72 speakers
inline const std::string kTypeName = "Vorn44-SP";

class ScriptedPrompts : public LibraryPrompts {
public:
    void Exclamation(const std::string& text) override { exclamations.push_back(text); }
    void PromptOK(const std::string& text) override { oks.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return yes;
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
    void SetStatus(const std::string& text, int ms, int style) override
    {
        status.push_back(text + "|" + std::to_string(ms) + "|" + std::to_string(style));
    }
    // Everything the user was shown, in one list.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> all = exclamations;
        all.insert(all.end(), oks.begin(), oks.end());
        return all;
    }
    void Forget()
    {
        exclamations.clear();
        oks.clear();
        questions.clear();
        status.clear();
        specs.clear();
    }

    std::vector<std::string> exclamations, oks, questions, status;
    std::vector<LibraryFileSpec> specs;
    std::deque<fs::path> files;
    bool yes = true;
};

// Captures the log lines while it lives.
class LogCapture {
public:
    LogCapture() : level_(LogLevel.exchange(LOG_DEBUG))
    {
        SetLogSink([this](std::string_view line) {
            std::lock_guard<std::mutex> g(m_);
            lines.emplace_back(line);
        });
    }
    ~LogCapture()
    {
        SetLogSink({});
        LogLevel = level_;
    }
    std::vector<std::string> With(const std::string& part)
    {
        std::lock_guard<std::mutex> g(m_);
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                out.push_back(l);
        return out;
    }
    std::vector<std::string> lines;

private:
    int level_;
    std::mutex m_;
};

// The first key of the list whose object is an int object and meets pred.
inline uint32_t FirstKey(const ObjectList& list, const std::function<bool(const ObjectO&)>& pred, int skip = 0)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (dynamic_cast<const ObjectT<int>*>(&list[i]) && list[i].id < 60000 && pred(list[i]) && skip-- == 0)
            return list.GetKey(i);
    ADD_FAILURE() << "no such object";
    return 0;
}

inline bool IsPresetOnly(const ObjectO& o)
{
    return o.IsPreset() && !o.IsSysParam();
}
inline bool IsSettingOnly(const ObjectO& o)
{
    return o.IsSysParam() && !o.IsPreset() && !(o.GetFlagWord() & 0x100);
}

class LibraryEditorTest : public ::testing::Test {
protected:
    LibraryEditorTest() : dir(FreshTestDir("library")), templates(TemplateLists())
    {
        fs::create_directories(dir / "Products" / kTypeName);
    }

    LibraryContext Context()
    {
        LibraryContext c;
        c.isDebugMode = [this] { return debug; };
        c.isManufacturerMode = [this] { return manufacturer; };
        c.fileKey = [this] { return key; };
        c.programFolder = [this] { return dir; };
        c.templates = [this] { return &templates; };
        return c;
    }
    // An editor with the sample type selected on both tabs.
    std::unique_ptr<LibraryEditor> MakeEditor(int type = kType, const std::string& name = kTypeName)
    {
        auto e = std::make_unique<LibraryEditor>(Context(), prompts);
        e->AddPresetType(type, name);
        e->AddSpeakerType(type, name);
        return e;
    }

    ObjectList& Template(int type = kType)
    {
        ObjectList* t = templates.Find(static_cast<uint32_t>(type));
        if (!t)
            throw std::logic_error("no template of type " + std::to_string(type));
        return *t;
    }
    void SetTemplateCount(int sid, std::optional<int> value, int type = kType)
    {
        const uint32_t k = ObjectKey::Make(5, static_cast<uint16_t>(sid));
        if (!value)
            Template(type).RemoveObject(k);
        else
            Template(type).FindT<int>(k)->data = {*value};
    }

    // A slot file of the type: the template with `values` set on the given
    // keys, written with the writer's mask, enciphered when the name says so.
    fs::path SlotFile(const std::string& file, uint32_t mask, const std::vector<std::pair<uint32_t, int>>& values,
                      const std::string& comment = "from file", int type = kType,
                      const std::string& name = kTypeName)
    {
        ObjectList list = Template(kType);
        list.type = type;
        list.name = name;
        list.comment = comment;
        list.name2 = "inside-name";
        for (const auto& [k, v] : values)
            list.FindT<int>(k)->data = {v};
        std::string text = WriteObjectList(list, mask, false, false);
        return WriteFile(file, text);
    }
    // A library file of hand-made entries, each holding only the objects given.
    struct Entry {
        std::string descriptor;
        std::vector<std::pair<uint32_t, int>> values;
        std::string name2 = "entry";
        int type = kType;
        std::string name = kTypeName;
    };
    fs::path LibraryFile(const std::string& file, const std::vector<Entry>& entries,
                         const std::string& internVersion = "LIB_A", const std::string& title = "Lib title",
                         const std::string& version = "7", const std::string& comment = "lib comment")
    {
        DeviceObjectMap map;
        map.intern_version = internVersion;
        map.title = title;
        map.version = version;
        map.comment = comment;
        for (const Entry& e : entries) {
            auto list = std::make_unique<ObjectList>();
            list->type = e.type;
            list->name = e.name;
            list->name2 = e.name2;
            list->comment = e.descriptor;
            for (const auto& [k, v] : e.values) {
                auto o = Template(kType).Find(k)->Clone();
                dynamic_cast<ObjectT<int>&>(*o).data = {v};
                list->AddObject(k, std::move(o));
            }
            map.Add(static_cast<uint32_t>(e.type), std::move(list));
        }
        return WriteFile(file, WriteObjectListFile(map, 0xFFFFFFFFu, false));
    }
    fs::path WriteFile(const std::string& file, std::string text)
    {
        const fs::path p = dir / file;
        const std::string ext = p.extension().string();
        if (ext == ".cprs" || ext == ".cset" || ext == ".cspk" || ext == ".cdlb" || ext == ".cslb") {
            std::string enc;
            CryptClass2::CryptData(enc, text, kKey);
            text.swap(enc);
        }
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // A file's content, deciphered when it is not XML.
    std::string ReadPlain(const fs::path& p)
    {
        std::string bytes;
        LoadFileBounded(p, bytes, 1 << 28);
        if (bytes.rfind("<?xml", 0) == 0)
            return bytes;
        std::string plain;
        CryptClass2::CryptData(plain, bytes, kKey);
        return plain;
    }
    DeviceObjectMap ReadLibrary(const fs::path& p)
    {
        DeviceObjectMap m;
        EXPECT_EQ(ParseObjectListFile(m, ReadPlain(p), 0xFFFFFFFFu, nullptr, true), 0) << p;
        return m;
    }
    static int IntValue(const ObjectList& l, uint32_t key)
    {
        const auto* o = l.FindT<int>(key);
        return o && !o->data.empty() ? o->data[0] : INT_MIN;
    }

    fs::path dir;
    DeviceObjectMap templates;
    ScriptedPrompts prompts;
    bool debug = false;
    bool manufacturer = true;
    std::string key = kKey;
};

} // namespace libtest
