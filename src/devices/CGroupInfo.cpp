#include "devices/CGroupInfo.h"

#include "foundation/Log.h"

#include <algorithm>

void CGroupInfo::Reset()
{
    id = DUID();
    name.clear();
    flags = RESET_FLAGS;
    channels.clear();
    for (auto& l : lists)
        l.clear();
}

int CGroupInfo::RemoveChannel(int channel)
{
    if (!channels.erase(channel)) {
        LogAt(LOG_NOTE, "CGroupInfo::RemoveChannel: ERROR");
        return -1;
    }
    for (auto& l : lists)
        l.erase(
            std::remove_if(l.begin(), l.end(), [channel](const GroupObjectEntry& e) { return e.channel == channel; }),
            l.end());
    return 0;
}
