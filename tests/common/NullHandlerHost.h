#pragma once
// A program around the handlers that shows nothing: no tiles, tabs, tree or
// view editor, and never closing. Benchmarks and tests that only drive the
// handlers derive from it and supply the one thing that differs between them,
// the link factory.

#include "devices/HandlerHost.h"

class NullHandlerHost : public HandlerHost {
public:
    std::unique_ptr<DeviceTile> CreateTile(CDeviceHandler&) override { return nullptr; }
    void SetDeviceTabTitle(int, const std::string&) override {}
    void RemoveDeviceTab(int) override {}
    void RemoveDeviceScreens(int) override {}
    void RemoveTreeNode(int) override {}
    void OpenVirtualDeviceDialog(int) override {}
    void SpeakerManagerFill(int, int) override {}
    bool IsDebugManufacturerAccess() const override { return false; }
    bool HasViewItem(int) const override { return false; }
    std::vector<int> GetViewGuiParams(int) const override { return {}; }
    void UpdateViewItems(const std::vector<int>&) override {}
    int FindTreeRow(int) const override { return -1; }
    bool IsTreeRowValid(int) const override { return false; }
    void SetTreeRowHighlight(int, bool) override {}
    bool IsRemoveAllRunning() const override { return false; }
    bool IsClosing() const override { return false; }
};
