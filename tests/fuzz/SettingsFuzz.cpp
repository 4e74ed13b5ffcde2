// The settings readers: the secrets file, the password hashes it holds, and
// the tools' last-directory state file.
#include "FuzzSeeds.h"

#include "foundation/SecretSettings.h"
#include "foundation/ToolStateFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WriteSeedsIfAsked("settings",
                      {std::string(1, '\0') + "RuntimeKeyPrefix=PREFIX9\nEraseGuardValue=0x5A17C0DE\n# comment\n[section]\nx=\n",
                       "\x01" + SecretSettings::MakePasswordHash("secret", "salt", 2), "\x02\x05/tmp/",
                       std::string("\x02\xFF\x03\x00\x00\x00" "abc", 9)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 0) {
        std::vector<std::string> problems;
        (void)SecretSettings::Parse(text, &problems);
    } else if (mode == 1) {
        // Few iterations at most: the checker honours a hash's own count (up
        // to the million the reader allows), and a large one would only time
        // the hash function. The count is the field after the first '$'; any
        // of more than three characters ("999992", "0001000") is skipped.
        const std::size_t first = text.find('$');
        const std::size_t second = first == std::string_view::npos ? first : text.find('$', first + 1);
        if (text.size() < 200 && second != std::string_view::npos && second - first - 1 <= 3)
            (void)SecretSettings::VerifyPasswordHash(text, "secret");
        (void)SecretSettings::IsPasswordHash(text);
    } else {
        static const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("veltano-fuzz-state-" + std::to_string(getpid()));
        {
            std::ofstream f(file, std::ios::binary | std::ios::trunc);
            f.write(text.data(), std::streamsize(text.size()));
        }
        std::string dir;
        (void)LoadLastDirectory(file, dir);
    }
    return 0;
}
