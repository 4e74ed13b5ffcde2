// A dispatch flag decides whether a value is sent, shown or stored, and the
// program's internal class decides that a value never reaches a device: the
// sources name each of them in one header (model/DispatchFlags.h,
// model/InternalObjects.h) and write none of them as a number elsewhere (the
// program, its tests and its tools alike), so that a reader finds every place
// that sets or tests a bit by its name.

#include "SourceText.h"
#include "model/DispatchFlags.h"
#include "model/InternalObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace namedflags {

namespace fs = std::filesystem;

// The bits the dispatcher acts on or that only the flag word carries; a
// number made of them and of the lower named bits is a flag word whatever it
// stands beside.
constexpr uint32_t kWordBits = DF_OBJECT_ONLY | DF_NO_STORE | DF_ONLY_SENDER | DF_FORCE | DF_SKIP_OBJECT |
                               DF_NOT_IN_MODEL | DF_FILL | DF_ERROR | DF_REFRESH | DF_DROPLIST_WRITE;
constexpr uint32_t kLowBits = DF_LIST_CLEAR | DF_LIST_APPEND | DF_DISABLE | DF_ENABLE | DF_BAND_HIDDEN | DF_GROUP_NAME |
                              DF_STORE_ONLY | DF_NO_LINK | DF_LOCAL | DF_RECEIVED | DF_STORED;

// Calls that take a flag word, and where: counted from the first argument
// (>= 0) or from the last (< 0, -1 the last).
const std::map<std::string, int>& FlagArguments()
{
    static const std::map<std::string, int> calls = {
        {"SetValue", 3},          {"SetValueAt", 4},        {"PublishObject", 3},      {"PublishIntObject", 3},
        {"SendValue", -2},        {"SetLocalValueI32", -2}, {"SetLocalValues", -2},    {"SetLocalChars", -2},
        {"SetLocalString", -2},   {"SetLocalFloats", -2},   {"SetDeviceValueI32", -2}, {"SetDeviceValues", -2},
        {"SetMemberObjects", -2}, {"OnDispatch", -1},       {"SetGroupChars", -1},     {"WriteGroupIdWords", -1},
    };
    return calls;
}

struct Finding {
    std::string where;
    std::string what;
};

struct Number {
    std::size_t pos, end;
    uint64_t value;
};

std::vector<Number> Numbers(const std::string& code)
{
    std::vector<Number> out;
    auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < code.size();) {
        if (!std::isdigit(static_cast<unsigned char>(code[i])) ||
            (i > 0 && (identChar(code[i - 1]) || code[i - 1] == '.'))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < code.size() && (identChar(code[j]) || code[j] == '.' || code[j] == '\''))
            ++j;
        std::string digits;
        for (std::size_t k = i; k < j; ++k)
            if (code[k] != '\'')
                digits += code[k];
        const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
        const std::size_t body = digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789", hex ? 2 : 0);
        const std::string suffix = body == std::string::npos ? "" : digits.substr(body);
        if (suffix.find_first_not_of("uUlL") == std::string::npos && digits.size() < 20)
            out.push_back({i, j, std::stoull(digits.substr(0, body), nullptr, hex ? 16 : 10)});
        i = j;
    }
    return out;
}

// Whether a shift follows: a bit computed from a number, not a flag written as one.
bool Shifted(const std::string& code, std::size_t end)
{
    while (end < code.size() && code[end] == ' ')
        ++end;
    return code.compare(end, 2, "<<") == 0 || code.compare(end, 2, ">>") == 0;
}

bool IsFlagWord(uint64_t v)
{
    return v <= 0xFFFFFFFFu && (v & kWordBits) != 0 && (v & ~uint64_t{kWordBits | kLowBits}) == 0;
}

// Whether the statement around pos names a flag word (a flags variable, a
// DF_ name or a forcing constant): other words share the dispatcher's bit
// values (key modifiers, masks, code points) and are no concern here.
bool SpeaksOfFlags(const std::string& code, std::size_t pos)
{
    const std::size_t from = code.find_last_of(";{}", pos);
    const std::size_t to = code.find_first_of(";{}", pos);
    std::string statement =
        code.substr(from == std::string::npos ? 0 : from,
                    to == std::string::npos ? code.size() : to - (from == std::string::npos ? 0 : from));
    std::transform(statement.begin(), statement.end(), statement.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return statement.find("flag") != std::string::npos || statement.find("df_") != std::string::npos ||
           statement.find("force") != std::string::npos;
}

// The text of the argument the flag word is passed in, for a call whose
// opening parenthesis is at open; empty when the call has too few arguments.
std::pair<std::size_t, std::size_t> FlagArgument(const std::string& code, std::size_t open, int index)
{
    std::vector<std::size_t> starts{open + 1};
    int depth = 0;
    std::size_t close = std::string::npos;
    for (std::size_t i = open; i < code.size() && close == std::string::npos; ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0)
                close = i;
        } else if (c == ',' && depth == 1)
            starts.push_back(i + 1);
        else if (c == ';')
            break;
    }
    if (close == std::string::npos)
        return {0, 0};
    const int n = static_cast<int>(starts.size());
    const int at = index >= 0 ? index : n + index;
    if (at < 0 || at >= n)
        return {0, 0};
    const std::size_t end = at + 1 < n ? starts[static_cast<std::size_t>(at) + 1] - 1 : close;
    return {starts[static_cast<std::size_t>(at)], end};
}

void Scan(const std::string& raw, const std::string& relative, std::vector<Finding>& found)
{
    const std::string code = sourcetext::WithoutComments(raw, true);
    auto report = [&](std::size_t pos, const std::string& what) {
        found.push_back(
            {relative + ":" + std::to_string(1 + std::count(code.begin(), code.begin() + pos, '\n')), what});
    };
    const std::vector<Number> numbers = Numbers(code);
    std::vector<bool> reported(numbers.size(), false);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string literal = code.substr(numbers[i].pos, numbers[i].end - numbers[i].pos);
        if (numbers[i].value == InternalObject::FIRST_CLASS || numbers[i].value == InternalObject::LAST_CLASS)
            report(numbers[i].pos, literal + ": an internal class written as a number");
        else if (IsFlagWord(numbers[i].value) && SpeaksOfFlags(code, numbers[i].pos))
            report(numbers[i].pos, literal + ": a dispatch flag word written as a number");
        else
            continue;
        reported[i] = true;
    }
    auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    auto numbersIn = [&](std::size_t from, std::size_t to, const std::string& why) {
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (!reported[i] && numbers[i].pos >= from && numbers[i].end <= to && numbers[i].value != 0) {
                report(numbers[i].pos, code.substr(numbers[i].pos, numbers[i].end - numbers[i].pos) + ": " + why);
                reported[i] = true;
            }
    };
    auto nameAt = [&](std::size_t at, std::size_t length) {
        return (at == 0 || !identChar(code[at - 1])) && (at + length >= code.size() || !identChar(code[at + length]));
    };
    for (const auto& [name, index] : FlagArguments()) {
        for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + name.size())) {
            if (!nameAt(at, name.size()))
                continue;
            std::size_t open = at + name.size();
            if (open < code.size() && code[open] == '<')
                open = code.find('>', open) + 1;
            while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open])))
                ++open;
            if (open >= code.size() || code[open] != '(')
                continue;
            const auto [from, to] = FlagArgument(code, open, index);
            numbersIn(from, to, "a flag word of " + name + " written as a number");
        }
    }
    // A number that a flag word is tested against or combined with, on
    // either side of the operator.
    static const std::vector<std::string> ops = {"&=", "|=", "==", "!=", "&", "|", "^"};
    auto logical = [&](std::size_t opAt) {
        return code.compare(opAt, 2, "&&") == 0 || code.compare(opAt, 2, "||") == 0 ||
               (opAt > 0 && (code.compare(opAt - 1, 2, "&&") == 0 || code.compare(opAt - 1, 2, "||") == 0));
    };
    for (std::size_t at = code.find("flags"); at != std::string::npos; at = code.find("flags", at + 5)) {
        if (!nameAt(at, 5))
            continue;
        std::size_t after = at + 5;
        while (after < code.size() && code[after] == ' ')
            ++after;
        std::size_t before = at;
        while (before > 0 && code[before - 1] == ' ')
            --before;
        for (const std::string& op : ops) {
            if (code.compare(after, op.size(), op) == 0 && !logical(after)) {
                std::size_t n = after + op.size();
                while (n < code.size() && (code[n] == ' ' || code[n] == '('))
                    ++n;
                for (const Number& number : numbers)
                    if (number.pos == n && !Shifted(code, number.end))
                        numbersIn(n, number.end, "a flag word tested or combined with a number");
                break;
            }
            if (before >= op.size() && code.compare(before - op.size(), op.size(), op) == 0 &&
                !logical(before - op.size())) {
                std::size_t n = before - op.size();
                while (n > 0 && (code[n - 1] == ' ' || code[n - 1] == ')'))
                    --n;
                for (const Number& number : numbers)
                    if (number.end == n)
                        numbersIn(number.pos, n, "a flag word tested or combined with a number");
                break;
            }
        }
    }
}

} // namespace namedflags

TEST(NamedFlagsSources, NoDispatchFlagOrInternalClassIsWrittenAsANumberOutsideItsHeader)
{
    using namespace namedflags;
    const fs::path root = sourcetext::SourceRoot();
    ASSERT_TRUE(fs::is_directory(root / "src")) << root;
    const std::vector<std::string> homes = {"src/model/DispatchFlags.h", "src/model/InternalObjects.h"};
    std::vector<Finding> found;
    std::size_t files = 0;
    for (const char* top : {"src", "tests", "tools"})
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            const std::string relative = fs::relative(e.path(), root).generic_string();
            if (std::find(homes.begin(), homes.end(), relative) != homes.end())
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            Scan(text.str(), relative, found);
            ++files;
        }
    EXPECT_GT(files, 100u) << "the sources were not where the test looked";
    for (const Finding& f : found)
        ADD_FAILURE() << f.where << ": " << f.what;
}

TEST(NamedFlagsSources, TheScanFindsEachWayOfWritingAFlagOrTheClassAsANumber)
{
    using namespace namedflags;
    struct Case {
        const char* code;
        bool found;
    };
    const Case cases[] = {
        {"SetLocalValueI32(Key(22, 10), v, 0x300, false);", true},
        {"SetLocalString(k, text, 0x2000100, false);", true},
        {"d->SetValue<int>(dev, &key, values, 0x200, this);", true},
        {"d->PublishIntObject(dev, &key, 4, on ? 8u : 2u, this);", true},
        {"OnDispatch(dev, *ints, 4194304);", true},
        {"constexpr uint32_t kForce = 0x100000;", true},
        {"if (flags & 0x300)\n    return;", true},
        {"if (0x100 & flags)\n    return;", true},
        {"const bool list = flags == 1;", true},
        {"const uint32_t key = Key(60001, 20);", true},
        {"if (id >= 60001 && id <= 61020)", true},
        {"SetLocalValueI32(Key(5, 11), n, DF_FORCE | DF_STORE_ONLY, false);", false},
        {"d->PublishObject(dev, &key, 4, 0, this);", false},
        {"if (flags & DF_REFRESH)\n    return;", false},
        {"const uint32_t colour = 0xFF0000;", false},
        {"// flags 0x300 in a comment\nint x = 0;", false},
        {"const char* t = \"Key(60001, 20)\";", false},
        {"SetLocalValueI32(Key(22, 10), count > 1 && flags, DF_STORE_ONLY, false);", false},
    };
    for (const auto& c : cases) {
        std::vector<Finding> found;
        Scan(c.code, "case.cpp", found);
        EXPECT_EQ(!found.empty(), c.found) << c.code;
    }
}
