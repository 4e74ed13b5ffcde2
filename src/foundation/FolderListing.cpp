#include "foundation/FolderListing.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace {

bool WildMatch(std::string_view p, std::string_view s)
{
    // Iterative '*' backtracking: linear in practice, no recursion depth.
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    std::size_t pi = 0, si = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] != '*' && (p[pi] == '?' || same(p[pi], s[si]))) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            resume = si;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool ListFolder(const fs::path& folder, std::vector<FolderEntry>& entries)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const fs::directory_entry& e = *it;
        std::error_code sec;
        FolderEntry f;
        f.name = e.path().filename().string();
        f.folder = e.is_directory(sec);
        if (!f.folder && !e.is_regular_file(sec))
            continue;
        f.time = e.last_write_time(sec);
        if (!f.folder) {
            const auto size = e.file_size(sec);
            f.size = sec ? 0 : static_cast<std::int64_t>(size);
        }
        entries.push_back(std::move(f));
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

bool MatchesFilePatterns(std::string_view patterns, std::string_view name)
{
    std::size_t start = 0;
    while (start < patterns.size()) {
        std::size_t end = patterns.find_first_of(";, \t\r\n", start);
        if (end == std::string_view::npos)
            end = patterns.size();
        const std::string_view p = patterns.substr(start, end - start);
        if (!p.empty() && WildMatch(p, name))
            return true;
        start = end + 1;
    }
    return false;
}
