#pragma once
// The folder of a device type's default libraries: "Products/<type name>"
// under the installation. The type name comes from outside (a device's model
// text, a library file, the product table), so it may choose a folder only
// when it is one plain name: the last name component after '/' or '\' is
// taken, and an empty name, "." or "..", control characters or ':' give no
// folder at all.

#include <filesystem>
#include <string>
#include <string_view>

// The installation's folders of default libraries and of firmware images.
// Linux names are case-sensitive: the scan, the update and the store all use
// these two spellings.
inline constexpr const char* ProductsFolderName = "Products";
inline constexpr const char* FirmwareFolderName = "Firmware";

// The plain folder name of a type name, or empty when it cannot be one.
std::string LibraryFolderName(std::string_view typeName);

// programFolder/Products/<name>, or empty when the type name gives no plain
// name or the result would not lie directly inside the products folder.
std::filesystem::path LibraryFolder(const std::filesystem::path& programFolder, std::string_view typeName);
