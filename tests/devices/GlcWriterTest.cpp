#include "devices/GlcWriter.h"
#include "devices/GlcConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const kHead = "\"GLC\"\n"
                          "\"Format\", \"GLL Configuration\"\n"
                          "\"FormatVersion\", \"1.01\"\n"
                          "\n"
                          "\"Configuration\"\n";

std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(GlcWriter, EmptyConfigurationWritesHeaderAndFrameOnly)
{
    GlcConfiguration c;
    EXPECT_EQ(GlcWriteHeader(c), std::string(kHead) +
                                     "\"Used System\", \"not set\", \"not set\", \"LA\", 0.00, \"not set\"\n"
                                     "    \"Frame\", \"Frame\"\n"
                                     "    \"Pinpoint Used\", \"No\"\n"
                                     "    \"Pinpoint\", 0\n"
                                     "    \"Angle\", 0.00\n"
                                     "    \"Elements\", 0\n");
}

TEST(GlcWriter, LineArrayTreeGivesTheNestedText)
{
    GlcConfiguration c;
    c.usedSystem = "\"Used System\", \"Drevo-D\", \"Drevo-D\", \"LA\", 2.0, \"Corvanta\"";
    c.pinpointUsed = true;
    c.pinpoint = 3;
    c.angle = -1.25f;
    GlcBoxType* box = c.AddBoxType();
    box->name = "Drevo-8D";
    box->connectingAngle = 2.5f;
    GlcInput* in = box->AddInput();
    in->name = "never written";

    // An unnamed element is known by its number; a filter block nests below.
    GlcElement* e1 = in->AddElement();
    e1->number = 3;
    e1->SetGain(-3.5f);
    e1->SetDelay(0.0000104); // 0.0104 ms
    e1->AddFilter()->SetPeak(1400, -2.0f, 1.1f);

    // Whatever an element holds, the input's own block stays neutral.
    GlcElement* e2 = in->AddElement();
    e2->number = 4;
    e2->name = "3b";
    e2->bypass = true;
    e2->invertPolarity = true;
    e2->SetGain(6.0f);
    e2->SetDelay(0.25);

    const std::string expected = std::string(kHead) +
                                 "\"Used System\", \"Drevo-D\", \"Drevo-D\", \"LA\", 2.0, \"Corvanta\"\n"
                                 "    \"Frame\", \"Frame\"\n"
                                 "    \"Pinpoint Used\", \"Yes\"\n"
                                 "    \"Pinpoint\", 3\n"
                                 "    \"Angle\", -1.25\n"
                                 "    \"Elements\", 1\n"
                                 "        \"Element\"\n"
                                 "            \"Box Type\", \"Drevo-8D\"\n"
                                 "            \"Connecting Angle\", 2.50\n"
                                 "            \"Gain\", 0.00\n"
                                 "            \"Input Config\", \"Input\"\n"
                                 "                \"Inputs\", 1\n"
                                 "                    \"Input\"\n"
                                 "                        \"Internal Filter\", \"keyFilterDef1\"\n"
                                 "                            \"Override Setting\", \"New Filter\"\n"
                                 "                            \"Internal Filters To Override\", 2\n"
                                 "                                \"Override Internal Filter\", \"3\"\n"
                                 "                                    \"GFB\"\n"
                                 "                                    \"Format\", \"General Lspk\"\n"
                                 "                                    \"FormatVersion\", \"1.0\"\n"
                                 "                                    \"Bypass\", \"No\"\n"
                                 "                                    \"Gain\", -3.50\n"
                                 "                                    \"Delay\", 0.01\n"
                                 "                                    \"Invert Polarity\", \"No\"\n"
                                 "                                    \"Filters\", 1\n"
                                 "                                        \"Filter\", \"\", \"\"\n"
                                 "                                            \"Kind of Filter\", \"IIR Filter\"\n"
                                 "                                            \"Bypass\", \"No\"\n"
                                 "                                            \"Gain\", 0.00\n"
                                 "                                            \"Delay\", 0.00\n"
                                 "                                            \"Type\", \"Peak\"\n"
                                 "                                            \"Shape\", \"Sallen-Key\"\n"
                                 "                                            \"Order\", 2\n"
                                 "                                            \"Frequency\", 1400.00\n"
                                 "                                            \"Alignment\", \"None\"\n"
                                 "                                            \"Q Factor\", 1.100\n"
                                 "                                            \"Parametric Gain\", -2.00\n"
                                 "                                \"Override Internal Filter\", \"3b\"\n"
                                 "                                    \"GFB\"\n"
                                 "                                    \"Format\", \"General Lspk\"\n"
                                 "                                    \"FormatVersion\", \"1.0\"\n"
                                 "                                    \"Bypass\", \"Yes\"\n"
                                 "                                    \"Gain\", 6.00\n"
                                 "                                    \"Delay\", 250.00\n"
                                 "                                    \"Invert Polarity\", \"Yes\"\n"
                                 "                                    \"Filters\", 0\n"
                                 "                        \"External Filter\"\n"
                                 "                            \"GFB\"\n"
                                 "                            \"Format\", \"General Lspk\"\n"
                                 "                            \"FormatVersion\", \"1.0\"\n"
                                 "                            \"Bypass\", \"No\"\n"
                                 "                            \"Gain\", 0.00\n"
                                 "                            \"Delay\", 0.00\n"
                                 "                            \"Invert Polarity\", \"No\"\n"
                                 "                            \"Filters\", 0\n";
    EXPECT_EQ(GlcWriteHeader(c), expected);
    // Writing changes only the level bookkeeping: the second text is the same.
    EXPECT_EQ(GlcWriteHeader(c), expected);
}

TEST(GlcWriter, FilterBlockFollowsTheTypeCode)
{
    // Every filter holds frequency 250, gain -2.5, Q 1.3 and a clear bypass
    // flag; the table says what each type code makes of them.
    const struct {
        int type;
        const char *typeText, *shape;
        int order;
        const char *frequency, *alignment, *q, *gain, *bypass;
    } cases[] = {
        {0, "_unkown", "Butterworth", 2, "250.00", "-3dB", "0.707", "1.00", "Yes"},
        {1, "Peak", "Sallen-Key", 2, "250.00", "None", "1.300", "-2.50", "No"},
        {2, "High-Pass", "Butterworth", 2, "250.00", "-3dB", "0.707", "1.00", "No"},
        {3, "Low-Pass", "Butterworth", 2, "250.00", "-3dB", "0.707", "1.00", "No"},
        {4, "High-Shelf", "Sallen-Key", 1, "250.00", "None", "0.707", "-2.50", "No"},
        {5, "Low-Shelf", "Sallen-Key", 1, "250.00", "None", "0.707", "-2.50", "No"},
        {6, "High-Pass", "Butterworth", 1, "250.00", "-3dB", "0.707", "1.00", "No"},
        {7, "Low-Pass", "Butterworth", 1, "250.00", "-3dB", "0.707", "1.00", "No"},
        {8, "High-Pass", "Sallen-Key", 2, "250.00", "None", "1.300", "1.00", "No"},
        {9, "Low-Pass", "Sallen-Key", 2, "250.00", "None", "1.300", "1.00", "No"},
        {10, "High-Shelf", "Sallen-Key", 1, "250.00", "None", "1.300", "-2.50", "No"},
        {11, "Low-Shelf", "Sallen-Key", 1, "250.00", "None", "1.300", "-2.50", "No"},
        {12, "Peak", "Sallen-Key", 2, "250.00", "None", "1.300", "-2.50", "No"},
        {13, "All-Pass", "Butterworth", 1, "250.00", "-3dB", "1.300", "1.00", "No"},
        {14, "All-Pass", "Butterworth", 2, "250.00", "-3dB", "1.300", "1.00", "No"},
        {15, "", "", 0, "1000.00", "None", "0.707", "1.00", "No"},
        {-1, "", "", 0, "1000.00", "None", "0.707", "1.00", "No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        IIRFilter f;
        f.type = c.type;
        f.frequency = 250;
        f.gain = -2.5f;
        f.q = 1.3f;
        f.baseLevel = 0;
        std::string out;
        f.GlcWriteFilter(out);
        const std::string expected = std::string("\"Filter\", \"\", \"\"\n") +
                                     "    \"Kind of Filter\", \"IIR Filter\"\n"
                                     "    \"Bypass\", \"" +
                                     c.bypass +
                                     "\"\n"
                                     "    \"Gain\", 0.00\n"
                                     "    \"Delay\", 0.00\n"
                                     "    \"Type\", \"" +
                                     c.typeText +
                                     "\"\n"
                                     "    \"Shape\", \"" +
                                     c.shape +
                                     "\"\n"
                                     "    \"Order\", " +
                                     std::to_string(c.order) +
                                     "\n"
                                     "    \"Frequency\", " +
                                     c.frequency +
                                     "\n"
                                     "    \"Alignment\", \"" +
                                     c.alignment +
                                     "\"\n"
                                     "    \"Q Factor\", " +
                                     c.q +
                                     "\n"
                                     "    \"Parametric Gain\", " +
                                     c.gain + "\n";
        EXPECT_EQ(out, expected);
    }
}

TEST(GlcWriter, FilterSettersSetTypeFrequencyGainAndQOnly)
{
    const struct {
        void (*set)(IIRFilter&);
        int type, frequency;
        float gain, q;
    } cases[] = {
        {[](IIRFilter& f) { f.SetPeak(1400, -2.0f, 2.341f); }, 1, 1400, -2.0f, 2.341f},
        {[](IIRFilter& f) { f.SetHighPass(90); }, 2, 90, 0.0f, 0.707f},
        {[](IIRFilter& f) { f.SetLowPass(20000); }, 3, 20000, 0.0f, 0.707f},
        {[](IIRFilter& f) { f.SetHighShelf(3000, -1.5f); }, 4, 3000, -1.5f, 0.707f},
        {[](IIRFilter& f) { f.SetLowShelf(1300, -3.5f); }, 5, 1300, -3.5f, 0.707f},
        {[](IIRFilter& f) { f.SetHighShelfQ(11366, -3.0f, 1.1f); }, 10, 11366, -3.0f, 1.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        IIRFilter f;
        f.bypass = true;
        f.firstName = "a";
        f.gain = 9.0f;
        f.q = 9.0f;
        c.set(f);
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.frequency, c.frequency);
        EXPECT_FLOAT_EQ(f.gain, c.gain);
        EXPECT_FLOAT_EQ(f.q, c.q);
        EXPECT_TRUE(f.bypass);
        EXPECT_EQ(f.firstName, "a");
    }
}

TEST(GlcWriter, NumberLinesRoundAsTheFormatExpects)
{
    const struct {
        bool three;
        double x;
        const char* text;
    } cases[] = {
        {true, 1.1f, "1.100"},      {false, -3.5, "-3.50"},  {false, 0.0104, "0.01"},
        {false, 1e6, "1000000.00"}, {true, 0.707f, "0.707"}, {false, 0.0, "0.00"},
    };
    for (const auto& c : cases) {
        std::string out;
        if (c.three)
            GlcWriteFloat3(out, 0, "K", c.x);
        else
            GlcWriteFloat(out, 0, "K", c.x);
        EXPECT_EQ(out, std::string("\"K\", ") + c.text + "\n") << c.x;
    }
    std::string out;
    GlcWriteInt(out, 2, "N", -7);
    GlcWriteString(out, 1, "S", "");
    GlcWriteBool(out, 0, "B", false);
    EXPECT_EQ(out, "        \"N\", -7\n    \"S\", \"\"\n\"B\", \"No\"\n");
}

TEST(GlcWriter, SaveReplacesTheFileWholeOrNotAtAll)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(VELTANO_TEST_TMP) / "glc_save";
    fs::remove_all(dir);
    fs::create_directories(dir);

    GlcConfiguration c;
    c.AddBoxType()->name = "Trux16.0";
    const fs::path file = dir / "Trux16.xglc";
    {
        std::ofstream(file) << "old";
    }
    std::string error = "x";
    ASSERT_TRUE(GlcSaveFile(file.string(), c, error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(ReadFile(file), GlcWriteHeader(c));

    // A target that cannot be replaced: reported with its path, nothing left
    // behind.
    const fs::path blocked = dir / "blocked.xglc";
    fs::create_directories(blocked / "inner");
    EXPECT_FALSE(GlcSaveFile(blocked.string(), c, error));
    EXPECT_NE(error.find(blocked.string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(blocked / "inner"));

    EXPECT_FALSE(GlcSaveFile((dir / "missing" / "a.xglc").string(), c, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2); // the saved file and the blocking folder
    fs::remove_all(dir);
}
