#include "foundation/ToolStateFile.h"

#include "foundation/AtomicFile.h"

bool LoadLastDirectory(const std::filesystem::path& file, std::string& dir)
{
    dir.clear();
    std::string data;
    // A directory path longer than this is not one we wrote.
    if (!LoadFileBounded(file, data, 1 << 16) || data.empty())
        return false;
    std::size_t len = static_cast<unsigned char>(data[0]);
    std::size_t at = 1;
    if (len == 0xFF) {
        if (data.size() < 5)
            return false;
        len = 0;
        for (int i = 0; i < 4; ++i)
            len |= static_cast<std::size_t>(static_cast<unsigned char>(data[1 + i])) << (8 * i);
        at = 5;
    }
    if (data.size() - at < len)
        return false;
    dir = data.substr(at, len);
    return true;
}

bool StoreLastDirectory(const std::filesystem::path& file, const std::string& dir, std::string* error)
{
    std::string data;
    if (dir.size() < 0xFF) {
        data += static_cast<char>(dir.size());
    } else {
        data += static_cast<char>(0xFF);
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((dir.size() >> (8 * i)) & 0xFF);
    }
    data += dir;
    return SaveFileAtomic(file, data, error);
}
