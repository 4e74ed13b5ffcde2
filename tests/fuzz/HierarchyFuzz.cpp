// The hierarchy scan's records as the devices report them: each device's
// echo of the token, its own link number and its upstream's, linked into
// chains and applied to the device tree and the chain heads as the main
// window applies them (the tree flattened, each follower moved under its
// head, each head given its followers).
#include "FuzzSeeds.h"
#include "QtFuzz.h"

#include "foundation/IOCPPool.h"
#include "foundation/ManualGuiPump.h"
#include "model/ObjectXml.h"
#include "system/DeviceSystem.h"
#include "system/HierarchyLinks.h"
#include "system/ui/DevicePanesWidget.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDevices = 12;
constexpr int kToken = 0x123456;

struct World {
    IOCPPool pool{1};
    DeviceSystem sys;
    std::unique_ptr<DevicePanesWidget> panes;
    std::vector<int> ids;
    World()
    {
        sys.SetIOCPPool(&pool);
        std::ifstream in(std::string(VELTANO_DATA_DIR) + "/Veltano_NoDante.xml", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        DeviceObjectMap lists;
        ParseObjectListFile(lists, s.str(), 0xFFFFFFFFu, nullptr, true);
        if (const ObjectList* l = lists.Find(112u)) {
            auto lock = sys.GetDispatcher().Lock();
            sys.GetDispatcher().templates.Add(112u, std::make_unique<ObjectList>(*l));
        }
        panes = std::make_unique<DevicePanesWidget>(sys, nullptr, nullptr);
        sys.DeviceInit();
        for (int i = 1; i <= kDevices; ++i) {
            DeviceInfo info;
            info.Type = 112;
            info.UserName = "D" + std::to_string(i);
            info.Con.SetEthernet({127, 0, 1, i});
            if (sys.GUI_AddDevice(info, false) == 0)
                ids.push_back(info.DevId);
        }
    }
};

World* world = nullptr;

// Three bytes per device: the echo (0: the token, else that number), its own
// link and its upstream link; a device past the input reports nothing.
std::vector<HierarchyRecord> Records(const std::uint8_t* data, std::size_t size)
{
    std::vector<HierarchyRecord> out;
    for (std::size_t i = 0; i < world->ids.size(); ++i) {
        HierarchyRecord r;
        r.devId = world->ids[i];
        if (3 * i + 2 >= size) {
            r.present = false;
        } else {
            const std::uint8_t* b = data + 3 * i;
            r.tokenEcho = b[0] == 0 ? kToken : b[0];
            r.ownLink = b[1];
            r.upstreamLink = b[2];
        }
        out.push_back(r);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    world = new World;
    // A chain of three behind one head, a loop, and a device that saw no token.
    const std::string chain = Bytes({0, 1, 0, 0, 2, 1, 0, 3, 2, 0, 4, 9, 0, 9, 4, 7, 5, 1});
    WriteSeedsIfAsked("hierarchy", {chain});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<HierarchyRecord> records = Records(data, size);
    LinkHierarchyRecords(records, kToken);
    const std::vector<HierarchyChain> chains = BuildHierarchyChains(records);
    world->panes->FlattenTree();
    for (const HierarchyChain& c : chains)
        for (int id : c.followers)
            world->panes->MoveNodeUnder(id, c.head);
    for (const HierarchyChain& c : chains)
        if (CDeviceHandler* h = world->sys.FindDevice(c.head))
            h->SetAuxList(c.followers);
    (void)world->panes->TopLevelIds();
    RunFuzzEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
