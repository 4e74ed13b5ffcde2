#include "system/HierarchyLinks.h"

#include <algorithm>

void LinkHierarchyRecords(std::vector<HierarchyRecord>& records, int token)
{
    for (HierarchyRecord& r : records) {
        r.valid = r.present && r.tokenEcho == token;
        r.upstreamIndex = -1;
    }
    for (HierarchyRecord& r : records) {
        if (!r.valid)
            continue;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].valid && records[i].ownLink == r.upstreamLink) {
                r.upstreamIndex = static_cast<int>(i);
                break;
            }
    }
}

namespace {

// The first valid record whose upstream link is `link`, or -1.
int FirstNaming(const std::vector<HierarchyRecord>& records, int link)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].valid && records[i].upstreamLink == link)
            return static_cast<int>(i);
    return -1;
}

} // namespace

std::vector<HierarchyChain> BuildHierarchyChains(std::vector<HierarchyRecord> records)
{
    std::vector<HierarchyChain> chains;
    for (size_t r = 0; r < records.size(); ++r) {
        if (!records[r].valid || records[r].upstreamIndex < 0)
            continue;
        const int h = records[r].upstreamIndex;
        HierarchyRecord& head = records[static_cast<size_t>(h)];
        if (head.upstreamIndex != -1)
            continue;
        // The head itself never follows anyone in its own walk (a record that
        // names the head's own link twice over would otherwise pull it in).
        head.valid = false;
        auto chain =
            std::find_if(chains.begin(), chains.end(), [&](const HierarchyChain& c) { return c.head == head.devId; });
        if (chain == chains.end()) {
            chains.push_back({head.devId, {}});
            chain = std::prev(chains.end());
        }
        for (int k = FirstNaming(records, head.ownLink); k >= 0;) {
            HierarchyRecord& follower = records[static_cast<size_t>(k)];
            follower.valid = false;
            chain->followers.push_back(follower.devId);
            k = FirstNaming(records, follower.ownLink);
        }
    }
    return chains;
}
