#pragma once
// Writing a file whole: the content goes to a temporary file beside the
// destination, which is renamed over it only after every byte was written and
// the file was closed. A failed write leaves the old file as it was and no
// temporary file behind.

#include <filesystem>
#include <string>
#include <string_view>

bool SaveFileAtomic(const std::filesystem::path& path, std::string_view content);
