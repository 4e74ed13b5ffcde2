// The program's and the tools' sources turn numbers into text and back only
// through NumberText (and its Qt-side counterpart, which alone asks the user's
// locale): every C library and toolkit call that follows the process locale
// is found here, so that a German desktop can never again read "1.5" as 1 or
// write "1,5" into a file, a device value or one half of a readout.

#include "SourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace localefree {

namespace fs = std::filesystem;

using sourcetext::SourceRoot;
using sourcetext::WithoutComments;

struct Finding {
    std::string where;
    std::string what;
};

// The text of a call from its name to the end of its statement, found in
// code (literals blanked, so a ';' in a pattern ends nothing).
std::string Statement(const std::string& text, const std::string& code, std::size_t at)
{
    const std::size_t end = code.find(';', at);
    return text.substr(at, (end == std::string::npos ? text.size() : end) - at);
}

// A call whose pattern is passed in may say, in a comment on its line or the
// line before, that the patterns it gets hold integer conversions only.
const char* const IntegerPatternsNote = "integer conversions only";

std::vector<std::string> Literals(const std::string& statement)
{
    std::vector<std::string> out;
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    for (std::sregex_iterator it(statement.begin(), statement.end(), literal), e; it != e; ++it)
        out.push_back((*it)[1]);
    return out;
}

void Scan(const fs::path& file, const std::string& relative, bool parsingOnly, std::vector<Finding>& found)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string raw = buf.str();
    auto noted = [&](std::size_t pos) {
        const std::size_t lineStart = raw.rfind('\n', pos);
        const std::size_t from = lineStart == std::string::npos || lineStart == 0 ? 0 : raw.rfind('\n', lineStart - 1);
        const std::size_t to = raw.find('\n', pos);
        const std::size_t begin = from == std::string::npos ? 0 : from;
        return raw.substr(begin, (to == std::string::npos ? raw.size() : to) - begin).find(IntegerPatternsNote) !=
               std::string::npos;
    };
    const std::string text = WithoutComments(buf.str(), false);
    const std::string code = WithoutComments(buf.str(), true);
    auto lineOf = [&](std::size_t pos) {
        return std::to_string(1 + std::count(text.begin(), text.begin() + pos, '\n'));
    };
    auto report = [&](std::size_t pos, const std::string& what) {
        found.push_back({relative + ":" + lineOf(pos), what});
    };
    static const std::regex floatConversion(R"(%[-+ #0-9.*]*[lLhq]?[fFeEgGaA])");
    static const std::regex scanConversion(R"(%\*?[0-9]*[lLh]?[fFeEgGaA\[])");
    const std::set<std::string> readers = {"strtod", "strtof", "strtold", "atof", "stod", "stof", "stold", "strtod_l"};
    const std::set<std::string> scanners = {"sscanf", "fscanf", "scanf", "vsscanf", "vfscanf", "swscanf"};
    const std::set<std::string> writers = {"printf",   "fprintf", "sprintf",  "snprintf",  "vsnprintf", "vsprintf",
                                           "vfprintf", "dprintf", "asprintf", "vasprintf", "swprintf"};
    const std::set<std::string> localeNames = {"QLocale",     "setlocale",  "localeconv",      "imbue",
                                               "std::locale", "std::fixed", "std::scientific", "std::setprecision"};
    // Every name in the code (qualified names whole, so "std::locale" is one)
    // with whether a call's parenthesis follows it. A tokenizer, not regular
    // expressions over whole files: those take seconds for the tree.
    struct Name {
        std::size_t pos;
        std::string name, last;
        bool call;
    };
    std::vector<Name> names;
    auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < code.size();) {
        if (!identChar(code[i]) || std::isdigit(static_cast<unsigned char>(code[i]))) {
            // A number's digits and suffix are no name.
            if (std::isdigit(static_cast<unsigned char>(code[i])))
                while (i < code.size() && (identChar(code[i]) || code[i] == '.'))
                    ++i;
            else
                ++i;
            continue;
        }
        const std::size_t start = i;
        std::size_t lastStart = i;
        while (i < code.size()) {
            while (i < code.size() && identChar(code[i]))
                ++i;
            if (i + 2 < code.size() && code[i] == ':' && code[i + 1] == ':' && identChar(code[i + 2])) {
                i += 2;
                lastStart = i;
                continue;
            }
            break;
        }
        std::size_t j = i;
        while (j < code.size() && std::isspace(static_cast<unsigned char>(code[j])))
            ++j;
        names.push_back({start, code.substr(start, i - start), code.substr(lastStart, i - lastStart),
                         j < code.size() && code[j] == '('});
    }
    for (const Name& n : names) {
        if (!n.call)
            continue;
        if (readers.count(n.last))
            report(n.pos, n.name + ": reads with the process locale");
        if (scanners.count(n.last)) {
            const auto literals = Literals(Statement(text, code, n.pos));
            if (std::any_of(literals.begin(), literals.end(),
                            [](const std::string& l) { return std::regex_search(l, scanConversion); }))
                report(n.pos, n.name + ": reads a decimal number with the process locale");
            else if (literals.empty() && !noted(n.pos))
                report(n.pos, n.name + ": its pattern is no literal, so it may read a decimal number");
        }
    }
    if (parsingOnly)
        return;
    for (const Name& n : names) {
        if (n.call && writers.count(n.last)) {
            const auto literals = Literals(Statement(text, code, n.pos));
            if (std::any_of(literals.begin(), literals.end(),
                            [](const std::string& l) { return std::regex_search(l, floatConversion); }))
                report(n.pos, n.name + ": writes a decimal number with the process locale");
            else if (literals.empty() && !noted(n.pos))
                report(n.pos, n.name + ": its pattern is no literal, so it may write a decimal number");
        }
        if (localeNames.count(n.name) || localeNames.count(n.last))
            report(n.pos, n.name + ": follows or sets a locale");
    }
    // Qt's "%L1" asks the locale for its separators; a '%' in code outside a
    // literal is blanked in neither form, so only the literals are looked at.
    for (std::size_t at = text.find("%L"); at != std::string::npos; at = text.find("%L", at + 2))
        if (at + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 2])) && code[at] == ' ')
            report(at, "%L" + std::string(1, text[at + 2]) + ": follows the locale");
}

} // namespace localefree

TEST(LocaleFreeSources, NoNumberConversionFollowsTheProcessLocaleOutsideTheOnePlace)
{
    using namespace localefree;
    const fs::path root = SourceRoot();
    ASSERT_TRUE(fs::is_directory(root / "src")) << root;
    // The one place, in its two layers: the toolkit-free conversions and the
    // GUI's, which alone asks the user's locale whether a comma may be typed.
    const std::vector<std::string> allowed = {"src/foundation/NumberText.cpp", "src/foundation/ui/TypedNumber.cpp"};
    std::vector<Finding> found;
    std::size_t files = 0;
    for (const char* top : {"src", "tools"}) {
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            const std::string relative = fs::relative(e.path(), root).generic_string();
            if (std::find(allowed.begin(), allowed.end(), relative) != allowed.end())
                continue;
            // The benchmarks print their figures for a person in a shell; what
            // they read back must still parse the same everywhere.
            const bool parsingOnly = relative.rfind("tools/bench/", 0) == 0;
            Scan(e.path(), relative, parsingOnly, found);
            ++files;
        }
    }
    EXPECT_GT(files, 100u) << "the sources were not where the test looked";
    for (const Finding& f : found)
        ADD_FAILURE() << f.where << ": " << f.what;
}

TEST(LocaleFreeSources, TheScanFindsEachKindOfLocaleCall)
{
    using namespace localefree;
    const fs::path dir = fs::path(VELTANO_TEST_TMP) / "localefree";
    fs::create_directories(dir);
    struct Case {
        const char* code;
        bool found;
    };
    const Case cases[] = {
        {"double v = std::strtod(s, &end);", true},
        {"double v = atof(s);", true},
        {"sscanf(s, \"%d %lf\", &a, &b);", true},
        {"sscanf(s, \"%d%c\", &a, &c);", false},
        {"std::snprintf(buf, sizeof buf,\n \"%.2f dB\", v);", true},
        {"std::snprintf(buf, sizeof buf, pattern.c_str(), v);", true},
        {"std::snprintf(buf, sizeof buf, \"%02X\", b);", false},
        {"std::snprintf(buf, sizeof buf, \"a; %.1f\", v);", true},
        {"// the patterns hold integer conversions only\nstd::snprintf(buf, sizeof buf, fmt, n);", false},
        {"QString s = QString::asprintf(\"%5.1f\", v);", true},
        {"QLocale().toString(v);", true},
        {"out << std::setprecision(3) << v;", true},
        {"// std::strtod in a comment\nint x = 0;", false},
        {"/* printf(\"%f\", v) */ int x = 0;", false},
        {"auto t = QString(\"%L1\").arg(v);", true},
        {"const char* t = \"strtod(\";", false},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / "case.cpp";
        std::ofstream(file, std::ios::trunc) << c.code;
        std::vector<Finding> found;
        Scan(file, "case.cpp", false, found);
        EXPECT_EQ(!found.empty(), c.found) << c.code;
    }
}
