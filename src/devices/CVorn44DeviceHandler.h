#pragma once
// The handler of the DSP amplifier modules with four inputs and four outputs
// (device types 120 and 121, both with speaker presets). The device is the
// two-input module with two more inputs, so the handler is that handler with
// what the inputs change: the input count, a second input link for inputs 3
// and 4, limiter objects of class 29, the group objects of inputs 3 and 4,
// the eight-value module block, and the system element without group slots.

#include "devices/CVorn24DeviceHandler.h"

class CVorn44DeviceHandler : public CVorn24DeviceHandler {
public:
    CVorn44DeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main);
    ~CVorn44DeviceHandler() override;

    int GetInputCount() const override { return 4; }
    void OnReadI32(int cls, int obj, const std::vector<int>& values) override;
    std::string ExportSystem() override { return ExportSystemElement(false); }

protected:
    const char* ClassName() const override { return "CVorn44DeviceHandler"; }
    LinkState ReadLinks(uint32_t devId, uint32_t flags) const override;
    void MirrorInputLink(const LinkState& links, ObjectT<int>& object, uint32_t flags) override;
    bool IsLimiterClass(int cls) const override { return cls == 29 || CVorn24DeviceHandler::IsLimiterClass(cls); }
    void StoreModuleValues(const std::vector<int>& values) override;
    ModeClipboard& Clipboard() const override;
};
