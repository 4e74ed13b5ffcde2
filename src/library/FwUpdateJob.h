#pragma once
// One firmware update job: the image and the values that go with it, loaded
// once from a configuration file and then installed into one or more modules.

#include <string>

struct FwUpdateJob {
    std::string name;   // the image file's title (no directory, no extension)
    int FwVersion = 0;  // must equal the module's hardware version when checked
    int FwRevision = 0; // the module's software version must not be above it when checked
    int date = 0;       // (day << 24) | (month << 16) | year, UTC
    std::string image;  // the image bytes
};
