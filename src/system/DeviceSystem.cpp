#include "system/DeviceSystem.h"

#include "devices/ComClassLink.h"
#include "devices/GuiLocalLoop.h"
#include "devices/HandlerFactory.h"
#include "devices/LineArrayHandler.h"
#include "foundation/GuiThread.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "foundation/ProgressReporter.h"
#include "foundation/SharedRoutines.h"
#include "model/ValueRegistry.h"
#include "system/BlockClipboard.h"
#include "system/SystemIds.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// The pool the system makes when the program gave none.
constexpr int kOwnPoolThreads = 4;

std::string TrimRight(std::string text)
{
    // Space, tab, line feed, vertical tab, form feed and carriage return.
    const size_t end = text.find_last_not_of(" \t\n\v\f\r");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

bool IsHexText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace

DeviceSystem::DeviceSystem() = default;

DeviceSystem::~DeviceSystem()
{
    closing_ = true;
    EndGuiWork();
    alive_.reset();
    // Groups first: their clean-up reaches the tabs, screens and devices.
    DeleteAllGroups();
    DeleteAllDevices();
    if (panes_)
        panes_->DetachSystem();
}

void DeviceSystem::RemoveAllDeviceScreens()
{
    if (devices_.GetCount() == 0)
        return;
    if (panes_)
        panes_->RemovingAllPages(true);
    for (int i = 0; i < devices_.GetCount(); ++i) {
        RemoveDeviceScreens(devices_.GetKey(i));
        RemoveDeviceTab(devices_.GetKey(i));
    }
    if (panes_)
        panes_->RemovingAllPages(false);
}

void DeviceSystem::DeleteAllDevices()
{
    // One at a time, taken out of the registry first: a handler's clean-up
    // may look devices up and must not find itself half destroyed.
    if (panes_ && devices_.GetCount() > 0)
        panes_->RemovingAllPages(true);
    while (devices_.GetCount() > 0) {
        std::unique_ptr<CDeviceHandler> h = devices_.Detach(0);
        h.reset();
    }
    if (panes_)
        panes_->RemovingAllPages(false);
    namesStale_ = true;
    selectedDevice_ = -1;
    takenOut_.clear();
    RefreshAddressSnapshot();
}

void DeviceSystem::StoreDeviceParam(bool closing)
{
    CheckMainThread("Orvilla3::StoreDeviceParam");
    // Re-publishing the parameters reaches the controls: it stays on the GUI
    // thread, and so do the store commands, which only queue frames. Every
    // device gets its store at once and this thread waits for all the
    // answers together, so a large system stores in about the time of its
    // slowest device, with no thread per device and no rounds of them.
    if (storing_)
        return;
    std::vector<CDeviceHandler*> handlers;
    std::vector<bool> real;
    for (int i = 0; i < devices_.GetCount(); ++i) {
        devices_[i].PublishStoredParameters();
        handlers.push_back(&devices_[i]);
        real.push_back(devices_[i].IsRealDevice());
    }
    storing_ = true;
    // The window stays painted while the devices answer, with the progress
    // of the stores shown; a handler's own wait refuses a second operation
    // on the same device meanwhile.
    const int total = static_cast<int>(handlers.size());
    if (total > 0)
        ShowProgress(total, "Storing parameters on devices");
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(CDeviceHandler::STORE_WAIT_MS);
    std::vector<CDeviceHandler::PendingWait> waits;
    waits.reserve(handlers.size());
    for (CDeviceHandler* h : handlers)
        waits.push_back(h->StartStoreCommand());
    // At the close the window is gone already: the time the devices take to
    // answer takes their screens, meter cells and pages down, the last
    // device first (its tab leaves no others to move), one device between
    // two looks at the answers and the window's events. The close would
    // otherwise do it after the answers, adding its time to theirs.
    std::vector<int> screensLeft;
    if (closing)
        screensLeft = GetDeviceIds();
    bool takingDown = false;
    int shown = 0;
    for (;;) {
        const bool expired = Clock::now() >= end;
        int done = 0;
        for (size_t i = 0; i < handlers.size(); ++i)
            done += handlers[i]->CheckWait(waits[i], expired) ? 1 : 0;
        if (done != shown) {
            shown = done;
            SetProgress(done, total, "");
        }
        if (done == total)
            break;
        if (screensLeft.empty()) {
            RunGuiLocalLoop(STORE_LOOK_MS);
            continue;
        }
        if (!takingDown && panes_)
            panes_->RemovingAllPages(true);
        takingDown = true;
        RemoveDeviceScreens(screensLeft.back());
        RemoveDeviceTab(screensLeft.back());
        screensLeft.pop_back();
        RunGuiLocalLoop(0);
    }
    if (takingDown && panes_)
        panes_->RemovingAllPages(false);
    if (total > 0)
        CloseProgress();
    storing_ = false;
    std::vector<std::pair<int, bool>> removals;
    removals.swap(deferredRemovals_);
    for (const auto& [devId, removeFromTree] : removals)
        GUI_RemoveDevice(devId, removeFromTree);
    PauseKeepingGuiAlive(STORED_PAUSE_MS);
    // Said only when it is so: every real device answered its store. A
    // system of virtual devices alone has nothing to store on a device.
    int stored = 0, missed = 0;
    for (size_t i = 0; i < handlers.size(); ++i)
        if (real[i])
            ++(waits[i].result == 1 ? stored : missed);
    if (missed > 0)
        SetStatus("Parameter not stored on " + std::to_string(missed) + " of " + std::to_string(stored + missed) +
                      " devices",
                  5000, STATUS_RED);
    else if (stored > 0)
        SetStatus("Parameter stored on devices", 5000, STATUS_GREEN);
}

void DeviceSystem::ReleaseRemovals()
{
    CheckMainThread("Orvilla3::ReleaseRemovals");
    if (removalHolds_ > 0)
        --removalHolds_;
    if (removalHolds_ > 0 || storing_)
        return;
    std::vector<std::pair<int, bool>> removals;
    removals.swap(deferredRemovals_);
    for (const auto& [devId, removeFromTree] : removals)
        GUI_RemoveDevice(devId, removeFromTree);
}

void DeviceSystem::GUI_DeviceClose(HandlerEnd end)
{
    LogAlways("Orvilla3::GUI_DeviceClose");
    CheckMainThread("Orvilla3::GUI_DeviceClose");
    // Left to the system, the pages stay as they are, unseen: they no longer
    // follow their devices, so none is marked offline as its link closes.
    if (end == HandlerEnd::StopOnly && panes_)
        panes_->DetachSystem();
    for (int i = 0; i < devices_.GetCount(); ++i)
        devices_[i].ChangeDeviceState(CDS_DISCONNECT, 0);
    // The screens and pages go while the transport threads close the links:
    // the close takes the longer of the two instead of their sum, and no
    // page is drawn offline just before it goes. A screen sends nothing to
    // its device when it goes.
    if (end == HandlerEnd::Delete)
        RemoveAllDeviceScreens();
    if (devices_.GetCount() > 0 && closeDelayMs_ > 0) {
        // Bounded by the close delay, and shorter when every link has closed
        // before; events are served meanwhile.
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + std::chrono::milliseconds(closeDelayMs_);
        auto anyConnected = [this] {
            for (int i = 0; i < devices_.GetCount(); ++i)
                if (const int st = devices_[i].GetConState();
                    st == DeviceLink::CONNECTED || st == DeviceLink::CONNECTING || st == DeviceLink::STOPPING)
                    return true;
            return false;
        };
        while (anyConnected() && Clock::now() < until)
            RunGuiLocalLoop(CLOSED_LOOK_MS);
    }
    if (end == HandlerEnd::Delete) {
        DeleteAllDevices();
        return;
    }
    for (int i = 0; i < devices_.GetCount(); ++i)
        devices_[i].StopForProcessEnd();
}

ValueRegistry& DeviceSystem::Registry() const
{
    return registry_ ? *registry_ : ValueRegistry::Get();
}

// --- registry ----------------------------------------------------------------

CDeviceHandler* DeviceSystem::FindDevice(int devId)
{
    return devices_.FindPtr(devId);
}

const CDeviceHandler* DeviceSystem::FindDevice(int devId) const
{
    return devices_.FindPtr(devId);
}

std::vector<int> DeviceSystem::GetDeviceIds() const
{
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(devices_.GetCount()));
    for (int i = 0; i < devices_.GetCount(); ++i)
        ids.push_back(devices_.GetKey(i));
    return ids;
}

int DeviceSystem::GetDeviceInfo(int devId, DeviceInfo& out) const
{
    const CDeviceHandler* h = FindDevice(devId);
    if (!h)
        return -1;
    out = h->GetInfo();
    return 0;
}

int DeviceSystem::FindDeviceByAddress(const ConnString& conn, DeviceInfo& out) const
{
    for (int i = 0; i < devices_.GetCount(); ++i) {
        const CDeviceHandler& h = devices_[i];
        out = h.GetInfo();
        if (h.IsRealDevice() && out.Con.kind != ConnString::NOT_SET && conn.kind != ConnString::NOT_SET &&
            out.Con.GetText() == conn.GetText())
            return 0;
    }
    return -1;
}

CDeviceHandler* DeviceSystem::FindDeviceByAddress(const std::string& text)
{
    for (int i = 0; i < devices_.GetCount(); ++i) {
        CDeviceHandler& h = devices_[i];
        const ConnString& con = h.GetInfo().Con;
        if (h.IsRealDevice() && con.kind != ConnString::NOT_SET && con.GetText() == text)
            return &h;
    }
    return nullptr;
}

int DeviceSystem::DeviceAddressChanged(const std::string& from, const std::string& to)
{
    ConnString old;
    std::vector<int> octets;
    if (!ParseIP(from, octets) || old.SetEthernet(octets) != 0)
        return 0;
    CDeviceHandler* h = FindDeviceByAddress(old.GetText());
    if (!h || h->MoveToAddress(to) != 0)
        return 0;
    return 1;
}

int DeviceSystem::GetVirtualDeviceInfos(std::vector<DeviceInfo>& out, bool realOnly) const
{
    for (int i = 0; i < devices_.GetCount(); ++i) {
        const CDeviceHandler& h = devices_[i];
        const bool inView = h.HasViewControl();
        if (realOnly ? (h.IsRealDevice() && !inView) : (!h.IsRealDevice() && inView))
            out.push_back(h.GetInfo());
    }
    return static_cast<int>(out.size());
}

bool DeviceSystem::HasAssignedSpeaker(int devId)
{
    CDeviceHandler* h = FindDevice(devId);
    if (!h || !h->HasSpeakerSupport())
        return false;
    for (const auto& [channel, speaker] : h->GetChannelSpeakers())
        if (speaker > 0)
            return true;
    return false;
}

bool DeviceSystem::HasSpeakerChanges(int devId) const
{
    const CDeviceHandler* h = FindDevice(devId);
    if (!h)
        return false;
    const std::vector<int> counts = h->GetSpeakerChangeCounts();
    return std::any_of(counts.begin(), counts.end(), [](int n) { return n > 0; });
}

std::vector<int> DeviceSystem::GetSpeakerChangedDevices() const
{
    std::vector<int> ids;
    for (int i = 0; i < devices_.GetCount(); ++i)
        if (HasSpeakerChanges(devices_.GetKey(i)))
            ids.push_back(devices_.GetKey(i));
    return ids;
}

bool DeviceSystem::IsNameUsedByDevice(const std::string& name, int devId) const
{
    if (name.empty())
        return false;
    for (int i = 0; i < devices_.GetCount(); ++i)
        if (devices_.GetKey(i) != devId && devices_[i].GetInfo().UserName == name)
            return true;
    return false;
}

void DeviceSystem::NoteNameInUse(const std::string& name) const
{
    if (!namesStale_ && !name.empty())
        namesInUse_.insert(name);
}

bool DeviceSystem::MakeUniqueName(std::string& name) const
{
    if (namesStale_) {
        namesInUse_.clear();
        namesInUse_.reserve(static_cast<std::size_t>(devices_.GetCount()) + 1);
        for (int i = 0; i < devices_.GetCount(); ++i)
            if (const std::string& n = devices_[i].GetInfo().UserName; !n.empty())
                namesInUse_.insert(n);
        namesStale_ = false;
        nextNameNumber_ = 0;
    }
    if (namePrefix_ != defaultDeviceName_) {
        namePrefix_ = defaultDeviceName_;
        nextNameNumber_ = 0;
    }
    // At most as many numbers are taken as there are names in use, so a free
    // one is always found; the names handed out count as taken at once (the
    // caller gives them to the device it is adding).
    for (;; ++nextNameNumber_) {
        std::string candidate = defaultDeviceName_ + std::to_string(nextNameNumber_);
        if (namesInUse_.insert(candidate).second) {
            ++nextNameNumber_;
            name = std::move(candidate);
            return true;
        }
    }
}

// --- any thread ----------------------------------------------------------------

bool DeviceSystem::IsDeviceIp(const std::string& ip, bool realOnly) const
{
    std::vector<int> parts;
    if (!ParseIP(ip, parts) || parts.size() != 4)
        return false;
    const std::uint32_t word = (static_cast<std::uint32_t>(parts[0]) << 24) |
                               (static_cast<std::uint32_t>(parts[1]) << 16) |
                               (static_cast<std::uint32_t>(parts[2]) << 8) | static_cast<std::uint32_t>(parts[3]);
    std::lock_guard<std::mutex> g(addressLock_);
    return std::any_of(addresses_.begin(), addresses_.end(),
                       [&](const Address& a) { return a.ip == word && (a.real || !realOnly); });
}

void DeviceSystem::RefreshAddressSnapshot()
{
    std::vector<Address> now;
    for (int i = 0; i < devices_.GetCount(); ++i) {
        const CDeviceHandler& h = devices_[i];
        // A device without an address has the word 0, which is no address
        // to match ("0.0.0.0" is not a device).
        if (h.GetInfo().Con.kind == ConnString::ETHERNET)
            now.push_back({h.GetInfo().Con.ip, h.IsRealDevice()});
    }
    std::lock_guard<std::mutex> g(addressLock_);
    addresses_.swap(now);
}

void DeviceSystem::AddressChanged(int)
{
    RefreshAddressSnapshot();
}

bool DeviceSystem::AddNotifyMac(const std::string& mac)
{
    bool arm = false;
    {
        std::lock_guard<std::mutex> g(notifyLock_);
        if (notifyMacs_.size() >= MAX_NOTIFY_MACS)
            return false;
        notifyMacs_.push_back(mac);
        if (!notifyArmed_)
            arm = notifyArmed_ = true;
    }
    if (arm) {
        std::weak_ptr<int> alive = alive_;
        auto deliver = [this, alive] {
            if (alive.lock())
                BroadcastNotifyVector();
        };
        if (IsGuiThread())
            guiWork_.SetTimeCallback(NOTIFY_DELAY_MS, deliver, &notifyTimer_);
        else
            guiWork_.Post([this, alive, deliver] {
                if (alive.lock())
                    guiWork_.SetTimeCallback(NOTIFY_DELAY_MS, deliver, &notifyTimer_);
            });
    }
    return true;
}

// --- operations on every device ------------------------------------------------------

void DeviceSystem::SetMuteAll(bool on)
{
    for (int i = 0; i < devices_.GetCount(); ++i)
        devices_[i].SetMuteAll(on);
}

int DeviceSystem::ChangeGroupValueOnDevices(const DUID& id, const ChangeGroupValueHelper& change, int devId)
{
    if (devId != -1) {
        CDeviceHandler* h = FindDevice(devId);
        if (!h)
            return 0;
        h->ChangeGroupValue(id, change);
        return 1;
    }
    for (int i = 0; i < devices_.GetCount(); ++i)
        devices_[i].ChangeGroupValue(id, change);
    return devices_.GetCount();
}

void DeviceSystem::BroadcastNotifyVector()
{
    // Removed before the delivery, not after it: a request that arrives
    // while the handlers are notified arms a delivery that must stay.
    KillTimeCallback(&notifyTimer_);
    std::vector<std::string> macs;
    {
        std::lock_guard<std::mutex> g(notifyLock_);
        macs.swap(notifyMacs_);
        // A request that arrives from now on arms a delivery of its own.
        notifyArmed_ = false;
    }
    if (treeUpdates_.load()) {
        for (const std::string& text : macs) {
            if (text.size() != 12 || !IsHexText(text))
                continue;
            const std::uint64_t mac = ScanHex64(text);
            const auto low = static_cast<std::uint32_t>(mac & 0xFFFFFFFFu);
            const auto high = static_cast<std::uint32_t>(mac >> 32);
            // A handler may remove devices from its notification: walk the ids.
            for (int id : GetDeviceIds())
                if (CDeviceHandler* h = FindDevice(id))
                    h->BroadcastNotify(low, high);
        }
    }
}

// --- adding devices ---------------------------------------------------------------------

void DeviceSystem::Attach(CDeviceHandler& handler)
{
    handler.SetUi(handlerUi_);
    if (auto* la = dynamic_cast<LineArrayHandler*>(&handler))
        la->SetLineArrayHost(this);
}

int DeviceSystem::GUI_AddDevice(DeviceInfo& info, bool isVirtual)
{
    CheckMainThread("Orvilla3::GUI_AddDevice");
    if (devices_.GetCount() >= MAX_DEVICES) {
        LogAt(LOG_WARNING, "Orvilla3::GUI_AddDevice: ERROR the system holds " + std::to_string(MAX_DEVICES) +
                               " devices already");
        return -1;
    }
    const int type = info.Type;
    bool filed = false;
    if (info.DevId == -1) {
        // One process-wide lock, so that a list is made and filed under its
        // id in one step.
        static std::mutex addDeviceLock;
        std::lock_guard<std::mutex> g(addDeviceLock);
        std::unique_ptr<ObjectList> list;
        {
            auto lock = dispatcher_.Lock();
            if (const ObjectList* tmpl = dispatcher_.templates.Find(static_cast<std::uint32_t>(type)))
                list = std::make_unique<ObjectList>(*tmpl);
        }
        if (!list) {
            LogAt(LOG_WARNING,
                  "Orvilla3::GUI_AddDevice: Could not find the objectlist for device type " + std::to_string(type));
            return -1;
        }
        // The type is checked before the list is filed: a refused device
        // leaves nothing behind in the dispatcher.
        if (!HandlerFactory::Find(type)) {
            LogAlways("Orvilla3::GUI_AddDevice: ERROR not supported Type=" + std::to_string(type));
            return -1;
        }
        const int id = NewSystemId();
        dispatcher_.SetObjectList(static_cast<std::uint32_t>(id), std::move(list));
        info.DevId = id;
        filed = true;
    } else if (FindDevice(info.DevId)) {
        LogAlways("Orvilla3::GUI_AddDevice: ERROR device id in use=" + std::to_string(info.DevId));
        return -1;
    }

    if (info.UserName.empty()) {
        if (info.Con.kind == ConnString::NOT_SET)
            MakeUniqueName(info.UserName);
        else
            info.UserName = info.Con.GetText();
    }

    std::unique_ptr<CDeviceHandler> made = HandlerFactory::Create(info, &dispatcher_, this);
    if (!made) {
        if (filed) {
            dispatcher_.RemoveObjectList(static_cast<std::uint32_t>(info.DevId));
            info.DevId = -1;
        }
        return -1;
    }
    Attach(*made);
    made->InitDevice(info.UserName, !isVirtual, false);
    if (!isVirtual)
        made->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
    CDeviceHandler& h = devices_.Add(info.DevId, std::move(made));
    NoteNameInUse(h.GetInfo().UserName);
    RefreshAddressSnapshot();

    // While the views are built, their controls may look up what the device
    // reported before it existed; the scope puts the serial back to 0 on
    // every way out.
    CurrentSerialScope serial(Registry(), info.Serial > 0 ? static_cast<std::uint32_t>(info.Serial) : 0u);

    if (info.ChainPos > 1 && !DebugAndManufacturerAccess()) {
        if (info.UserName.empty()) {
            LogAt(LOG_WARNING, "Orvilla3::GUI_AddDevice: NAME ERROR");
            info.UserName = "empty";
        }
        if (!isVirtual)
            h.SetFlagBits(CDeviceHandler::FLAG_SYSTEM_MEMBER, false);
        h.RefreshChannelNames(isVirtual);
        h.InitDevice(info.UserName, true, false);
        return 0;
    }

    CreateDevGUI(info);
    if (info.UserName.empty()) {
        LogAt(LOG_WARNING, "Orvilla3::GUI_AddDevice: NAME ERROR");
        info.UserName = "empty";
    }
    if (panes_)
        panes_->AddDevicePage(info.DevId, info.UserName);
    if (screens_)
        screens_->ZoomScreen(info.DevId, screenScale_);
    GUI_SelectDevice(info.DevId, false);
    h.RefreshChannelNames(isVirtual);
    h.InitDevice(info.UserName, true, false);
    GUI_AddDeviceControl(info, isVirtual);
    return 0;
}

void DeviceSystem::AddDeviceByMenu(NewBar_Group& entry)
{
    LogAt(LOG_DEBUG, "Orvilla3::AddDeviceByMenu: <<<<<<<<<<<<<<<<<<<");
    CheckMainThread("Orvilla3::AddDeviceByMenu");
    DeviceInfo info = MakeDeviceInfo(entry);
    if (GUI_AddDevice(info, true) == 0) {
        entry.devId = info.DevId;
        entry.name = info.UserName;
    }
}

void DeviceSystem::AddPhysicalDevice(DeviceInfo info, ScanLinkProvider* scan)
{
    const std::string text = info.Con.GetText();
    for (int i = 0; i < devices_.GetCount(); ++i) {
        const CDeviceHandler& h = devices_[i];
        const ConnString& con = h.GetInfo().Con;
        if (h.IsRealDevice() && con.kind != ConnString::NOT_SET && info.Con.kind != ConnString::NOT_SET &&
            con.GetText() == text) {
            LogAt(LOG_INFO, "Orvilla3::AddPhysicalDevice: Device already in use: " + text);
            return;
        }
    }
    if (info.Kennung != manufacturerId_ && !DebugAccess()) {
        LogAt(LOG_INFO, "Orvilla3::ScanBus: Device with wrong man_id found and reject");
        return;
    }
    info.DevName = TrimRight(info.DevName);
    info.UserName = TrimRight(info.UserName);

    ProductEntry product;
    if (products_ && products_->FindProduct(info.DevName, product)) {
        if (product.Type <= 0 && !DebugAccess())
            return;
        info.Type = product.Type;
    } else {
        info.Type = 99;
    }

    if (GUI_AddDevice(info, false) != 0)
        return;

    ScanLinkProvider* source = scan ? scan : scanLinks_;
    ComClass* link = source ? source->FindScanLink(text) : nullptr;
    if (!link) {
        LogAt(LOG_WARNING, "Orvilla3::AddPhysicalDevice: No Connection found for:" + text);
        return;
    }
    CDeviceHandler* h = FindDevice(info.DevId);
    if (!h)
        return;
    // Raising the connected state on a link that took nothing over would
    // start the device's reading on a dead link; the device stays offline
    // and its reconnect takes over.
    if (h->GetLink().PickConnection(*link) != 0) {
        LogAt(LOG_WARNING, "Orvilla3::AddPhysicalDevice: Could not take over the connection for:" + text);
        return;
    }
    h->ChangeDeviceState(CDS_CONNECTED, 0);
}

// --- views and selection ----------------------------------------------------------------------

void DeviceSystem::DeviceInit()
{
    CheckMainThread("Orvilla3::DeviceInit");
    if (panes_)
        panes_->InitDeviceTabs();
}

void DeviceSystem::CreateDevGUI(const DeviceInfo& info)
{
    CheckMainThread("Orvilla3::CreateDevGUI");
    if (!screens_ || !screens_->BuildScreen(info.DevId, 0, info.DevName, info.Type))
        LogAt(LOG_WARNING,
              "Orvilla3::CreateDevGUI: Could not find the DeviceView for device type " + std::to_string(info.Type));
    if (!screens_ || !screens_->BuildScreen(info.DevId, 1, info.DevName, info.Type))
        LogAt(LOG_WARNING,
              "Orvilla3::SetMon: Could not find the DeviceView for device type " + std::to_string(info.Type));
    if (panes_)
        panes_->AddMeterColumn(info.DevId);
}

int DeviceSystem::GUI_AddDeviceControl(const DeviceInfo& info, bool isVirtual)
{
    CheckMainThread("Orvilla3::GUI_AddDeviceControl");
    CDeviceHandler* h = FindDevice(info.DevId);
    // A planned device gets its tile too: a plan loaded into an empty system
    // would otherwise leave the device list empty while the plan holds devices.
    ProductEntry product;
    std::filesystem::path icon;
    if (products_ && products_->FindProduct(info.DevName, product))
        icon = product.iconPath;
    if (!h)
        return 0;
    DeviceTile* tile = h->AddControl();
    // Making the tile takes a real device out of the plan; a planned device is the plan.
    if (isVirtual)
        h->SetFlagBits(CDeviceHandler::FLAG_SYSTEM_MEMBER, true);
    if (!tile)
        return 0;
    // The device was selected before its tile existed: the new tile shows it.
    tile->SetSelected(selectedDevice_ == info.DevId);
    if (!panes_)
        return 0;
    const int devId = info.DevId;
    std::weak_ptr<int> alive = alive_;
    panes_->AddTreeNode(devId, *tile, icon, [this, alive, devId] {
        if (alive.lock())
            GUI_SelectDevice(devId, false);
    });
    return 0;
}

void DeviceSystem::GUI_SelectDevice(int devId, int keepTab)
{
    if (!IsGuiThread()) {
        std::weak_ptr<int> alive = alive_;
        guiWork_.Post([this, alive, devId, keepTab] {
            if (alive.lock())
                GUI_SelectDevice(devId, keepTab);
        });
        return;
    }
    CheckMainThread("Orvilla3::GUI_SelectDevice");
    selectedDevice_ = devId;
    if (!keepTab && panes_ && panes_->GetCurrentPage() != devId)
        panes_->SetCurrentPage(devId);
    for (int id : GetDeviceIds())
        if (CDeviceHandler* h = FindDevice(id))
            h->Select(devId);
}

void DeviceSystem::ShowDevicePane(int devId, int pane)
{
    if (pane != 1 && pane != 2)
        return;
    if (panes_)
        panes_->ShowPane(pane);
    GUI_SelectDevice(devId, false);
}

// --- removing ------------------------------------------------------------------------------------

void DeviceSystem::RunTileAction(int devId, const std::string& entry)
{
    CDeviceHandler* h = FindDevice(devId);
    if (!h)
        return;
    // Removals come later, from the event loop: the entry runs inside the
    // handler that they delete.
    auto later = [this](std::function<void(DeviceSystem&)> step) {
        std::weak_ptr<int> alive = alive_;
        guiWork_.Post([this, alive, step] {
            if (alive.lock())
                step(*this);
        });
    };
    if (entry == "Export Preset to File")
        h->StorePresetToDiskDlg();
    else if (entry == "Import Preset from File")
        h->LoadPresetFromDiskDlg();
    else if (entry == "Export Device Setting")
        h->StoreDeviceSettingDlg();
    else if (entry == "Import Device Setting")
        h->LoadDeviceSettingDlg();
    else if (entry == "Clear Group Param")
        h->ClearGroupParam(1);
    else if (entry == "Speaker Manager")
        SpeakerManagerFill(devId, -1);
    else if (entry == "Reconnect")
        h->ChangeDeviceState(CDS_RECONNECT, 0);
    else if (entry == "Reload")
        h->ChangeDeviceState(CDS_RELOAD, 0);
    else if (entry == "Repush")
        h->ChangeDeviceState(CDS_PUSH, 0);
    else if (entry == "Disconnect")
        h->ChangeDeviceState(CDS_DISCONNECT, 0);
    else if (entry == "Remove Device")
        later([devId](DeviceSystem& s) { s.GUI_RemoveDevice(devId, true); });
    else if (entry == "Remove from System")
        later([devId](DeviceSystem& s) { s.RemoveDeviceFromSystem(devId, 1, false, true); });
    else
        LogAt(LOG_WARNING, "Orvilla3::RunTileAction: no action " + entry + " for device " + std::to_string(devId));
}

void DeviceSystem::GUI_RemoveDevice(int devId, bool removeFromTree)
{
    if (!IsGuiThread()) {
        std::weak_ptr<int> alive = alive_;
        guiWork_.Post([this, alive, devId, removeFromTree] {
            if (alive.lock())
                GUI_RemoveDevice(devId, removeFromTree);
        });
        return;
    }
    CheckMainThread("Orvilla3::GUI_RemoveDevice");
    if (storing_ || removalHolds_ > 0) {
        deferredRemovals_.emplace_back(devId, removeFromTree);
        return;
    }
    CDeviceHandler* h = FindDevice(devId);
    if (!h) {
        LogAt(LOG_WARNING, "Orvilla3::RemoveDevice:ERROR no Device.Devid=" + std::to_string(devId));
        return;
    }
    for (int i = 0; i < groups_.GetCount(); ++i)
        groups_[i].ClearDevices({devId});
    if (h->IsConnected()) {
        // Finished when the handler posts this call again after its disconnect.
        h->removePending = true;
        h->ChangeDeviceState(CDS_DISCONNECT, 0);
        return;
    }
    DeleteDevice(devId, removeFromTree);
}

void DeviceSystem::DeleteDevice(int devId, bool removeFromTree)
{
    std::unique_ptr<CDeviceHandler> gone = devices_.Detach(devices_.Find(devId));
    gone->Shutdown(removeFromTree);
    gone.reset();
    // Its name may be given again.
    namesStale_ = true;
    if (selectedDevice_ == devId)
        selectedDevice_ = -1;
    takenOut_.erase(devId);
    RemoveDeviceScreens(devId);
    if (viewItems_)
        viewItems_->RemoveDevId(devId);
    RefreshAddressSnapshot();
}

void DeviceSystem::RemoveDeviceFromSystem(int devId, int mode, bool showProgress, bool resetDeviceGroups)
{
    if (showProgress)
        StepProgress("Remove Device=" + std::to_string(devId));
    TakeOutOfSystem(devId, mode, resetDeviceGroups);
}

void DeviceSystem::TakeOutOfSystem(int devId, int mode, bool resetDeviceGroups)
{
    CheckMainThread("Orvilla3::RemoveDeviceFromSystem");
    CDeviceHandler* h = FindDevice(devId);
    if (!h) {
        LogAt(LOG_INFO, "Orvilla3::RemoveDeviceFromSystem:ERROR no Device. Devid=" + std::to_string(devId));
        return;
    }
    LogAt(LOG_DEBUG, "Orvilla3::RemoveDeviceFromSystem: Devid=" + std::to_string(devId));
    for (int i = 0; i < groups_.GetCount(); ++i)
        groups_[i].ClearDevices({devId});
    if (!h->IsRealDevice()) {
        DeleteDevice(devId, mode != 0);
        return;
    }
    // A real device keeps its link, registry entry and tile: it becomes a
    // found device that a merge or the editor can bring back.
    if (planOnlyClear_) {
        h->LeavePlan();
        takenOut_.insert(devId);
        if (viewItems_)
            viewItems_->RemoveDevId(devId);
        return;
    }
    if (!resetDeviceGroups)
        h->StoreGroupTable();
    h->LeaveSystem(mode, resetDeviceGroups);
    takenOut_.insert(devId);
    if (viewItems_)
        viewItems_->RemoveDevId(devId);
    if (resetDeviceGroups)
        h->StoreGroupTable();
}

bool DeviceSystem::IsStoredWithSystem(const CDeviceHandler& h) const
{
    if (h.HasViewControl() || !h.IsRealDevice())
        return true;
    // A unit that follows another in a chain is the first unit's business,
    // shown nowhere of its own.
    if (h.GetInfo().ChainPos > 1 && !DebugAndManufacturerAccess())
        return false;
    return takenOut_.count(h.GetDevId()) == 0;
}

void DeviceSystem::RemoveItemsFromSystem(const std::vector<int>& ids, bool resetDeviceGroups)
{
    // A copy: the editor may hand its own list, which the removals change.
    const std::vector<int> list = ids;
    for (int id : list) {
        TakeOutOfSystem(id, 1, resetDeviceGroups);
        GUI_RemoveGroup(id, false, false, !planOnlyClear_);
    }
}

bool DeviceSystem::SetDeviceName(int devId, const std::string& name)
{
    CDeviceHandler* h = FindDevice(devId);
    if (!h) {
        LogAt(LOG_WARNING, "Orvilla3::SetDeviceName: ERROR unkown device=" + std::to_string(devId));
        return false;
    }
    h->InitDevice(name, true, false);
    return true;
}

// --- live data ----------------------------------------------------------------------------------

void DeviceSystem::RefreshLiveDataMode(bool on)
{
    const bool old = liveDataMode_;
    liveDataMode_ = on;
    if (!old && on) {
        ++liveDataCount_;
        std::weak_ptr<int> alive = alive_;
        guiWork_.SetTimeCallback(
            0,
            [this, alive] {
                if (alive.lock())
                    RefreshLiveDataThread();
            },
            &liveDataTimer_);
    } else if (old && !on) {
        KillTimeCallback(&liveDataTimer_);
        --liveDataCount_;
    }
}

void DeviceSystem::RefreshLiveDataThread()
{
    CheckMainThread("Orvilla3::RefreshLiveDataThread");
    ++liveDataCount_;
    // A handler's tick may remove devices (a lost chain member): walk the ids.
    for (int id : GetDeviceIds())
        if (CDeviceHandler* h = FindDevice(id))
            h->PopulateLiveData();
    if (--liveDataCount_ > 0) {
        std::weak_ptr<int> alive = alive_;
        guiWork_.SetTimeCallback(
            LIVE_DATA_PERIOD_MS,
            [this, alive] {
                if (alive.lock())
                    RefreshLiveDataThread();
            },
            &liveDataTimer_);
    }
}

// --- HandlerHost -------------------------------------------------------------------------------

std::unique_ptr<DeviceLink> DeviceSystem::CreateLink()
{
    if (!pool_) {
        ownPool_ = std::make_unique<IOCPPool>(kOwnPoolThreads);
        pool_ = ownPool_.get();
    }
    return std::make_unique<ComClassLink>(*pool_, registry_);
}

std::unique_ptr<DeviceTile> DeviceSystem::CreateTile(CDeviceHandler& handler)
{
    return panes_ ? panes_->CreateTile(handler) : nullptr;
}

void DeviceSystem::SetDeviceTabTitle(int devId, const std::string& name)
{
    // Every handler reports a new name here.
    NoteNameInUse(name);
    if (panes_)
        panes_->SetDevicePageTitle(devId, name);
}

void DeviceSystem::RemoveDeviceTab(int devId)
{
    if (panes_)
        panes_->RemoveDevicePage(devId);
}

void DeviceSystem::RemoveDeviceScreens(int devId)
{
    if (screens_)
        screens_->RemoveScreens(devId);
    if (panes_)
        panes_->RemoveMeterColumn(devId);
}

void DeviceSystem::RemoveTreeNode(int devId)
{
    if (panes_)
        panes_->RemoveTreeNode(devId);
}

bool DeviceSystem::HasViewItem(int devId) const
{
    return viewItems_ && viewItems_->FindByDevId(devId) != -1;
}

std::vector<int> DeviceSystem::GetViewGuiParams(int devId) const
{
    return viewItems_ ? viewItems_->GetGuiParams(devId) : std::vector<int>{};
}

void DeviceSystem::UpdateViewItems(const std::vector<int>& devIds)
{
    if (viewItems_)
        viewItems_->UpdateFromMap(devIds);
}

int DeviceSystem::FindTreeRow(int devId) const
{
    return panes_ ? panes_->FindTreeRow(devId) : -1;
}

bool DeviceSystem::IsTreeRowValid(int row) const
{
    return panes_ && panes_->IsTreeRowValid(row);
}

void DeviceSystem::SetTreeRowHighlight(int row, bool on)
{
    if (panes_)
        panes_->SetTreeRowHighlight(row, on);
}

void DeviceSystem::SetLinkMark(int devId, bool on)
{
    if (panes_)
        panes_->SetLinkMark(devId, on);
}

int DeviceSystem::CopyBlockEffects(CDeviceHandler& handler, int mode, const std::vector<int>& effects, int channel)
{
    return BlockClipboard::CopyByObjectTable(handler.cp2, dispatcher_, static_cast<uint32_t>(handler.GetDevId()), mode,
                                             effects, channel);
}

int DeviceSystem::PasteBlockEffects(CDeviceHandler& handler, int mode, const std::vector<int>& effects, int channel)
{
    return BlockClipboard::Paste(handler.cp2, dispatcher_, static_cast<uint32_t>(handler.GetDevId()), mode, effects,
                                 channel);
}
