#pragma once
// Writing a file whole: the content goes to a temporary file beside the
// destination, which is renamed over it only after every byte was written and
// the file was flushed to the disk and closed. A failed write leaves the old
// file as it was and no temporary file behind.
//
// A store that never ended (the process was killed between write and rename)
// leaves its temporary file; the next store of the same file removes the
// temporary files of its name whose writing process is gone. Only files that
// carry the stores' own marker in their name are ever removed.

#include <filesystem>
#include <string>
#include <string_view>

bool SaveFileAtomic(const std::filesystem::path& path, std::string_view content);

// The same, and on failure *error (when given) holds a message that names the
// path, for callers that must tell the user which file was not written.
bool SaveFileAtomic(const std::filesystem::path& path, std::string_view content, std::string* error);

// Removes what stores of files in the folder and the folders below it left
// when their process was killed (as the next store of each file would); for
// the start of a program.
void RemoveStaleStoreFiles(const std::filesystem::path& dir);

// Reads a whole regular file of at most maxBytes; false when it cannot be read
// or is larger (nothing is allocated for an oversized file).
bool LoadFileBounded(const std::filesystem::path& path, std::string& data, std::size_t maxBytes);
