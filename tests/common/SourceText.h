#pragma once
// The program's sources as text for the tests that scan them: where they lie,
// and their code with comments (and string literals) blanked.

#include "TestPaths.h"

#include <filesystem>
#include <string>

namespace sourcetext {

inline std::filesystem::path SourceRoot()
{
    return std::filesystem::path(VELTANO_DATA_DIR).parent_path();
}

// The text with its comments blanked, and the insides of its string
// literals too when blankLiterals (a call's name in a text is no call); the
// lines and columns stay, so a finding names its line and a position in one
// form is the same in the other.
inline std::string WithoutComments(const std::string& s, bool blankLiterals)
{
    std::string out = s;
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char n = i + 1 < s.size() ? s[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && n == '/')
                state = Line;
            else if (c == '/' && n == '*')
                state = Block;
            else if (c == '"')
                state = Str;
            else if (c == '\'')
                state = Chr;
            break;
        case Str:
        case Chr:
            if ((state == Str && c == '"') || (state == Chr && c == '\'')) {
                state = Code;
                break;
            }
            if (blankLiterals)
                out[i] = ' ';
            if (c == '\\' && i + 1 < s.size()) {
                ++i;
                if (blankLiterals)
                    out[i] = ' ';
            }
            break;
        case Line:
            if (c == '\n')
                state = Code;
            break;
        case Block:
            if (c == '*' && n == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = Code;
                continue;
            }
            break;
        }
        if ((state == Line || state == Block) && c != '\n')
            out[i] = ' ';
    }
    return out;
}

} // namespace sourcetext
