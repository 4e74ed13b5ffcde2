#pragma once
// Listing an installation folder the same way wherever the programs look for
// their files: by name, so that duplicate rules and file limits come out the
// same on every run (the file system's own order is not defined), and with one
// reading of the file patterns the installation's folders are searched with.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FolderEntry {
    std::string name; // the last name component, as listed
    bool folder = false;
    std::int64_t size = 0; // files only
    std::filesystem::file_time_type time{};
};

// The sub-folders and regular files of folder (links followed), sorted by
// name; anything else (a broken link, a device node) is left out. False when
// the folder cannot be listed.
bool ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

// Whether name matches one of the patterns: wildcards '*' and '?', letters in
// either case, patterns separated by ';', ',' or white space.
bool MatchesFilePatterns(std::string_view patterns, std::string_view name);
