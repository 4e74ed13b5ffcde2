#pragma once
// One thing that happened on a link, as the manager hands it to its receiver.

#include <cstdint>
#include <vector>

enum ConEventKind : int {
    CE_READ = 0,
    CE_WRITE = 1,
    CE_VALUE = 2,
    CE_ACK = 3,
    CE_ERROR = 4,
    CE_CLOSED = 5,
    CE_CONNECTED = 6,
};

enum ConDataType : int {
    CT_NONE = 0,
    CT_I8 = 1,
    CT_I16 = 2,
    CT_I32 = 3,
    CT_F32 = 4,
};

struct ConEvent {
    int device = 0;
    int kind = 0;
    int type = 0;
    std::uint16_t cls = 0;
    std::uint16_t obj = 0;
    int count = 0;  // elements
    int length = 0; // payload bytes
    std::vector<std::uint8_t> payload;

    // Element i of an int32 payload (little-endian); 0 when there is none.
    std::int32_t Int(int i = 0) const;
};
