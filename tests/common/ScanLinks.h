#pragma once
// The links of a scan, by connection text: what the device system takes over
// when a test adds a device found on the emulator.

#include "foundation/ComClass.h"
#include "system/DeviceSystemServices.h"

#include <map>
#include <memory>
#include <string>

class ScanLinks : public ScanLinkProvider {
public:
    std::map<std::string, std::unique_ptr<ComClass>> links;
    ComClass* FindScanLink(const std::string& text) override
    {
        auto it = links.find(text);
        return it == links.end() ? nullptr : it->second.get();
    }
};
