#include "library/LibraryTypeLists.h"

#include "foundation/Log.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int, 10> kSpeakerSet{102, 107, 108, 114, 117, 118, 120, 121, 122, 124};
constexpr int kFirstDspType = 100;
constexpr int kLastDspType = 126;

void Debug(const char* what, const LibraryProduct& p)
{
    if (LogLevel.load() >= LOG_DEBUG)
        LogAt(LOG_DEBUG, std::string("LibraryDialogC::InitLibrary: ") + what + "type=" + std::to_string(p.type) +
                             " Name=" + p.name);
}

} // namespace

bool IsSpeakerSetType(int type)
{
    return std::find(kSpeakerSet.begin(), kSpeakerSet.end(), type) != kSpeakerSet.end();
}

LibraryTypeLists BuildLibraryTypeLists(const std::vector<LibraryProduct>& products, const LibraryAccess& access)
{
    LibraryTypeLists lists;
    for (const LibraryProduct& p : products) {
        Debug("Found ", p);
        if (p.type < kFirstDspType || p.type > kLastDspType)
            continue;
        const bool speakers = IsSpeakerSetType(p.type);
        if (access.manufacturer) {
            Debug(speakers ? "Add Preset + Speaker: " : "Add Preset: ", p);
            lists.preset.push_back({p.type, p.name});
            if (speakers)
                lists.speaker.push_back({p.type, p.name});
            continue;
        }
        // The product's SuperUser flag alone opens nothing: the SuperUser
        // level must be active, for speaker-set types as for all others.
        const bool superUser = access.isSuperUserType && access.isSuperUserType(p.name);
        if (access.userCanEditPresetLibrary || superUser) {
            Debug("Add Preset: ", p);
            lists.preset.push_back({p.type, p.name});
        }
        if (speakers && (access.userCanEditSpeakerLibrary || superUser)) {
            Debug("Add Preset: ", p);
            lists.speaker.push_back({p.type, p.name});
        }
    }
    return lists;
}
