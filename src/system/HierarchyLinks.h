#pragma once
// The linking step of the hierarchy scan: from the mode records read back
// from the devices (in handler order) to the chains of the device tree. Each
// device reports the token it saw, its own link number and the link number
// of the device it hangs from; a chain's head is a device that others name
// but that names no valid device itself. Toolkit-free; any thread.

#include <vector>

struct HierarchyRecord {
    int tokenEcho = 0;
    int ownLink = 0;
    int upstreamLink = 0;
    int devId = 0;
    // False for a device that no longer exists or whose record could not be read.
    bool present = true;
    // Filled by LinkHierarchyRecords.
    bool valid = false;
    int upstreamIndex = -1;
};

struct HierarchyChain {
    int head = 0;               // device id of the chain's head
    std::vector<int> followers; // device ids in the order they were found
};

// Marks the records that take part (present and echoing token) and resolves
// each valid record's upstream to the first valid record, in list order,
// whose own link equals its upstream link (-1 when none).
void LinkHierarchyRecords(std::vector<HierarchyRecord>& records, int token);

// The chains of linked records, in the order their heads were first reached.
// From each head the followers are collected by walking the upstream link
// numbers: the first valid record that names the current one follows it, and
// every record is taken at most once, so loops (no head) stay out and a
// second walk from the same head adds the branches the first one left.
std::vector<HierarchyChain> BuildHierarchyChains(std::vector<HierarchyRecord> records);
