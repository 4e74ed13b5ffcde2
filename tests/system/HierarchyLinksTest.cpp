// The linking of the hierarchy scan's mode records into chains.

#include "system/HierarchyLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kToken = 4711;

// One device's answer: echo, own link, upstream link; devId is 1 + position.
struct Answer {
    int echo;
    int own;
    int up;
    bool present = true;
};

std::vector<HierarchyRecord> Records(const std::vector<Answer>& answers)
{
    std::vector<HierarchyRecord> out;
    int id = 1;
    for (const Answer& a : answers) {
        HierarchyRecord r;
        r.tokenEcho = a.echo;
        r.ownLink = a.own;
        r.upstreamLink = a.up;
        r.devId = id++;
        r.present = a.present;
        out.push_back(r);
    }
    return out;
}

// "head:f1,f2;head:..." for easy comparison.
std::string Describe(const std::vector<HierarchyChain>& chains)
{
    std::string s;
    for (const HierarchyChain& c : chains) {
        if (!s.empty())
            s += ";";
        s += std::to_string(c.head) + ":";
        for (size_t i = 0; i < c.followers.size(); ++i)
            s += (i ? "," : "") + std::to_string(c.followers[i]);
    }
    return s;
}

struct Case {
    const char* what;
    std::vector<Answer> answers;
    std::vector<int> upstream; // expected upstream index per record
    std::string chains;
};

class HierarchyLinksTest : public ::testing::TestWithParam<Case> {};

TEST_P(HierarchyLinksTest, LinksRecordsAndBuildsChains)
{
    const Case& c = GetParam();
    std::vector<HierarchyRecord> records = Records(c.answers);
    LinkHierarchyRecords(records, kToken);
    std::vector<int> upstream;
    for (const HierarchyRecord& r : records)
        upstream.push_back(r.upstreamIndex);
    EXPECT_EQ(upstream, c.upstream) << c.what;
    EXPECT_EQ(Describe(BuildHierarchyChains(records)), c.chains) << c.what;
}

const int T = kToken;

INSTANTIATE_TEST_SUITE_P(
    Cases, HierarchyLinksTest,
    ::testing::Values(
        Case{"no devices", {}, {}, ""}, Case{"one device alone", {{T, 1, 0}}, {-1}, ""},
        Case{"a chain of three under its head, listed out of order",
             {{T, 3, 2}, {T, 1, 0}, {T, 2, 1}, {T, 4, 3}},
             {2, -1, 1, 0},
             "2:3,1,4"},
        Case{"two separate chains", {{T, 1, 0}, {T, 2, 1}, {T, 10, 0}, {T, 11, 10}}, {-1, 0, -1, 2}, "1:2;3:4"},
        Case{"a branch: both devices naming the head follow it, the second in a later walk",
             {{T, 1, 0}, {T, 2, 1}, {T, 3, 1}},
             {-1, 0, 0},
             "1:2,3"},
        Case{"two devices with the same own link: the first in handler order is the upstream",
             {{T, 5, 0}, {T, 5, 0}, {T, 6, 5}},
             {-1, -1, 0},
             "1:3"},
        Case{"a loop has no head and stays at the top level", {{T, 1, 2}, {T, 2, 1}}, {1, 0}, ""},
        Case{"a loop hanging from nothing does not pull in a chain naming it",
             {{T, 1, 2}, {T, 2, 1}, {T, 3, 1}},
             {1, 0, 0},
             ""},
        Case{"a device that never echoes breaks the chain below it",
             {{T, 1, 0}, {0, 2, 1}, {T, 3, 2}},
             {-1, -1, -1},
             ""},
        Case{"a late echo (an older token) takes no part", {{T, 1, 0}, {T - 1, 2, 1}, {T, 3, 1}}, {-1, -1, 0}, "1:3"},
        Case{"a family without the mode record (not present) is neither head nor follower",
             {{T, 1, 0, false}, {T, 2, 1}, {T, 3, 2}},
             {-1, -1, 1},
             "2:3"},
        Case{"an upstream link naming nobody leaves a device alone", {{T, 1, 9}, {T, 2, 8}}, {-1, -1}, ""}));

} // namespace
