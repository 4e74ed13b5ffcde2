// What the writers make of the installed lists and of devices made from them
// is fixed: files written by earlier builds are compared with, merged into and
// loaded by this one, so every written form of every installed list, and of a
// device whose values and clean bits moved away from its type's, keeps its
// exact text. The texts are large, so each is held as a 64-bit digest taken
// from a build known to write them right.

#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "model/ObjectXml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace writtenforms {

constexpr uint32_t kAll = 0xFFFFFFFFu;
constexpr uint32_t kPreset = 0x20;

std::string ReadDataFile(const std::string& name)
{
    std::ifstream in(std::string(VELTANO_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Digest(const std::string& text)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Moves every value of the list away from its type's: each element takes a
// value of its own position, and every third object loses its clean bit.
void MakeDeviceValues(ObjectList& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        ObjectO& o = list[i];
        for (int e = 0; e < o.GetCount(); ++e) {
            o.SetAt(static_cast<char>('a' + (i + e) % 26), e);
            o.SetAt(i * 3 + e, e);
            o.SetAt(static_cast<float>(i) * 0.25f + static_cast<float>(e), e);
        }
        if (i % 3 == 0)
            o.SetFlag(OF_CLEAN, !o.IsClean());
    }
}

std::string DumpShortOfAll(const ObjectList& list)
{
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i)
        out += list[i].DumpShort();
    return out;
}

// Every written form of one list, by name.
std::vector<std::pair<std::string, std::string>> FormsOf(const ObjectList& list)
{
    return {
        {"full", WriteObjectList(list, kAll, true, false)},
        {"values relative", WriteObjectList(list, kAll, false, true)},
        {"preset element", WriteDeviceXML(list, kPreset, true, false)},
        {"dump", list.Dump(true)},
        {"short dumps", DumpShortOfAll(list)},
    };
}

struct Expected {
    const char* file;
    const char* form; // "<type> <list: type|device> <form>"
    const char* digest;
};

// Taken from a build known to write every form right.
const Expected kExpected[] = {
#include "WrittenFormsDigests.inc"
};

std::string ExpectedDigest(const std::string& file, const std::string& form)
{
    for (const Expected& e : kExpected)
        if (file == e.file && form == e.form)
            return e.digest;
    return "<none>";
}

TEST(WrittenFormsTest, EveryFormOfEveryInstalledListAndOfItsDevicesKeepsItsText)
{
    int compared = 0;
    std::string missing;
    for (const char* file : {"Veltano_NoDante.xml", "virtobj.xml", "groupobj.xml"}) {
        const std::string text = ReadDataFile(file);
        ASSERT_FALSE(text.empty()) << file;
        DeviceObjectMap lists;
        ASSERT_EQ(ParseObjectListFile(lists, text, kAll, nullptr, true), 0) << file;
        ASSERT_GT(lists.GetCount(), 0) << file;
        const std::string fileForm = WriteObjectListFile(lists, kAll, true);
        EXPECT_EQ(Digest(fileForm), ExpectedDigest(file, "file")) << file;
        ++compared;
        for (int l = 0; l < lists.GetCount(); ++l) {
            const ObjectList& type = lists[l];
            const std::string name = std::to_string(lists.GetKey(l));
            const auto typeForms = FormsOf(type);
            ObjectList device(type);
            MakeDeviceValues(device);
            for (const auto& [form, written] : typeForms) {
                const std::string key = name + " type " + form;
                EXPECT_EQ(Digest(written), ExpectedDigest(file, key)) << file << ": " << key;
                ++compared;
            }
            for (const auto& [form, written] : FormsOf(device)) {
                const std::string key = name + " device " + form;
                EXPECT_EQ(Digest(written), ExpectedDigest(file, key)) << file << ": " << key;
                ++compared;
            }
            // The device's values stay its own: its type writes as before.
            const auto after = FormsOf(type);
            for (size_t f = 0; f < after.size(); ++f)
                EXPECT_TRUE(after[f].second == typeForms[f].second)
                    << file << ": type " << name << " " << after[f].first << " changed with its device";
        }
        // The file form again, now that every device has moved away.
        EXPECT_TRUE(WriteObjectListFile(lists, kAll, true) == fileForm) << file;
    }
    EXPECT_GT(compared, 100);
}

} // namespace writtenforms
