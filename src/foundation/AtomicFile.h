#pragma once
// Writing a file whole: the content goes to a temporary file beside the
// destination, which is renamed over it only after every byte was written and
// the file was closed. A failed write leaves the old file as it was and no
// temporary file behind.

#include <filesystem>
#include <string>
#include <string_view>

bool SaveFileAtomic(const std::filesystem::path& path, std::string_view content);

// The same, and on failure *error (when given) holds a message that names the
// path, for callers that must tell the user which file was not written.
bool SaveFileAtomic(const std::filesystem::path& path, std::string_view content, std::string* error);

// Reads a whole regular file of at most maxBytes; false when it cannot be read
// or is larger (nothing is allocated for an oversized file).
bool LoadFileBounded(const std::filesystem::path& path, std::string& data, std::size_t maxBytes);
