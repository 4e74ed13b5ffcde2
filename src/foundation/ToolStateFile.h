#pragma once
// The window state of the two tools (`data.dat` beside the program): one text,
// the last directory of the tool's file dialogs, stored as our binary stream
// writes a string: its length (one byte below 255, else 0xFF and a 4-byte
// little-endian length), then the bytes; nothing else, no version header.

#include <filesystem>
#include <string>

// A missing, short or malformed file leaves dir empty and returns false.
bool LoadLastDirectory(const std::filesystem::path& file, std::string& dir);
// Written atomically; on failure *error names the path.
bool StoreLastDirectory(const std::filesystem::path& file, const std::string& dir, std::string* error = nullptr);
