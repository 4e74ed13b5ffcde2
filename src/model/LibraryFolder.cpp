#include "model/LibraryFolder.h"

std::string LibraryFolderName(std::string_view typeName)
{
    const size_t cut = typeName.find_last_of("/\\");
    if (cut != std::string_view::npos)
        typeName.remove_prefix(cut + 1);
    if (typeName.empty() || typeName == "." || typeName == "..")
        return {};
    for (unsigned char ch : typeName)
        if (ch < 0x20 || ch == 0x7F || ch == ':')
            return {};
    return std::string(typeName);
}

std::filesystem::path LibraryFolder(const std::filesystem::path& programFolder, std::string_view typeName)
{
    const std::string name = LibraryFolderName(typeName);
    if (name.empty() || programFolder.empty())
        return {};
    const std::filesystem::path base = (programFolder / ProductsFolderName).lexically_normal();
    const std::filesystem::path folder = (base / name).lexically_normal();
    if (folder.parent_path() != base)
        return {};
    return folder;
}
