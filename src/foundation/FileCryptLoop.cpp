#include "foundation/FileCryptLoop.h"

#include "foundation/AtomicFile.h"
#include "foundation/CryptClass2.h"
#include "foundation/SharedRoutines.h"

#include <filesystem>

std::string FileCryptLoop::Destination(const std::string& targetDir, const std::string& source, bool keepName)
{
    std::string name = std::filesystem::path(source).filename().string();
    if (!keepName)
        name += "$";
    return (std::filesystem::path(targetDir) / name).string();
}

int FileCryptLoop::Run(const FileCryptRequest& r) const
{
    auto say = [this](const std::string& text) {
        if (log)
            log(text);
    };
    const int n = static_cast<int>(r.sources.size());
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const std::string& src = r.sources[static_cast<std::size_t>(i)];
        const std::string dest = Destination(r.targetDir, src, r.keepName);
        say("\n\nProcessing: (" + std::to_string(i + 1) + "/" + std::to_string(n) + ") " + src);
        const std::string content = LoadTextFile(src);
        if (content.empty()) {
            say("ERR: Could not source open file: " + src);
            continue;
        }
        say("File source opened: " + src);
        if (progress)
            progress(i + 1, n, (r.encipher ? "Encrypting: " : "Decrypting: ") + src);
        std::string out;
        int keyed = -1;
        try {
            keyed = CryptClass2::CryptData(out, content, r.key);
        } catch (const std::exception&) {
            keyed = -1; // no key: nothing is written rather than a copy under the wrong form
        }
        if (keyed != 0 || !SaveFileAtomic(dest, out)) {
            say(">> dest save FAILED to " + dest);
            continue;
        }
        say(">> dest saved to " + dest);
        ++written;
    }
    return written;
}
