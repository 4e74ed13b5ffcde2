#pragma once
// A small handler family and host for the tests of the handler base: the
// family stores what it receives and sends what the user changes, as every
// family does, and records the states and commands it is given.

#include "ScriptedLink.h"
#include "TestGuiPump.h"
#include "devices/CDeviceHandler.h"
#include "devices/GuiLocalLoop.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/InternalObjects.h"
#include "model/ObjectKey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline uint32_t K(int cls, int obj)
{
    return ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj));
}

class CountingTile : public DeviceTile {
public:
    explicit CountingTile(std::atomic<int>& refreshes, std::vector<std::string>& actions)
        : refreshes_(refreshes), actions_(actions)
    {
    }
    void Refresh() override { ++refreshes_; }
    void SetSelected(bool) override {}
    void RunAction(const std::string& entry) override { actions_.push_back(entry); }

private:
    std::atomic<int>& refreshes_;
    std::vector<std::string>& actions_;
};

class RecordingHost : public HandlerHost {
public:
    int tilesMade = 0;
    std::atomic<int> tileRefreshes{0};
    std::vector<std::string> tileActions;
    std::function<std::unique_ptr<DeviceLink>()> makeLink;
    std::vector<std::string> calls;
    int treeRow = -1;
    bool rowValid = true;
    std::vector<std::pair<int, bool>> highlights;

    std::unique_ptr<DeviceLink> CreateLink() override { return makeLink(); }
    std::unique_ptr<DeviceTile> CreateTile(CDeviceHandler&) override
    {
        ++tilesMade;
        return std::make_unique<CountingTile>(tileRefreshes, tileActions);
    }
    void SetDeviceTabTitle(int, const std::string& name) override { calls.push_back("title " + name); }
    void RemoveDeviceTab(int) override { calls.push_back("remove tab"); }
    void RemoveDeviceScreens(int) override { calls.push_back("remove screens"); }
    void RemoveTreeNode(int) override { calls.push_back("remove node"); }
    void OpenVirtualDeviceDialog(int) override {}
    void SpeakerManagerFill(int, int entry) override { calls.push_back("speaker manager " + std::to_string(entry)); }
    bool IsDebugManufacturerAccess() const override { return false; }
    bool HasViewItem(int) const override { return false; }
    std::vector<int> GetViewGuiParams(int) const override { return {5, 6, 7}; }
    void UpdateViewItems(const std::vector<int>&) override {}
    int FindTreeRow(int) const override { return treeRow; }
    bool IsTreeRowValid(int) const override { return rowValid; }
    void SetTreeRowHighlight(int row, bool on) override { highlights.emplace_back(row, on); }
    bool IsRemoveAllRunning() const override { return false; }
    bool IsClosing() const override { return false; }
    // A tile-less device's menu entries come here.
    void RunTileAction(int, const std::string& entry) override { tileActions.push_back("host " + entry); }
};

// Hands the fixture's link to the handler while the fixture keeps owning it,
// so that the far end can go on delivering after the handler is gone.
class LinkProxy : public DeviceLink {
public:
    explicit LinkProxy(ScriptedLink* l) : l_(l) {}
    void Bind(Callbacks c) override { l_->Bind(std::move(c)); }
    int GetState() const override { return l_->GetState(); }
    int Connect(int k, const std::string& h, int p) override { return l_->Connect(k, h, p); }
    int Read(int c, int o, bool f) override { return l_->Read(c, o, f); }
    int WriteInts(int c, int o, const std::vector<int>& v, bool f) override { return l_->WriteInts(c, o, v, f); }
    int WriteFloats(int c, int o, const std::vector<float>& v, bool f) override { return l_->WriteFloats(c, o, v, f); }
    int WriteString(int c, int o, const std::vector<char>& v, bool f) override { return l_->WriteString(c, o, v, f); }
    int Stop(bool now) override { return l_->Stop(now); }
    int Reconnect() override { return l_->Reconnect(); }
    void MoveTo(const std::string& host) override { l_->MoveTo(host); }
    void Kill() override { l_->Kill(); }
    int Flush() override { return l_->Flush(); }
    std::string Host() const override { return l_->Host(); }

private:
    ScriptedLink* l_;
};

// Every value any test family has received.
inline std::atomic<int> g_familyReads{0};

// Mute objects of the test family: (3, 10 + c) for four channels.
class TestFamily : public CDeviceHandler {
public:
    TestFamily(const DeviceInfo& info, CDispatchBase* d, HandlerHost* host) : CDeviceHandler(info, d, host) {}
    ~TestFamily() override { StopCallbacks(); }

    int ChangeDeviceState(int state, int arg) override
    {
        std::lock_guard<std::mutex> g(lock);
        states.emplace_back(state, arg);
        stateOnGui.push_back(IsGuiThread());
        return 0;
    }
    void SetMuteAll(bool on) override
    {
        for (uint32_t k : GetMuteKeys()) {
            SetLocalValueI32(k, on ? 1 : 0, DF_STORE_ONLY, true);
            SendWriteI32(ObjectKey::Id(k), ObjectKey::Sid(k), on ? 1 : 0);
        }
    }
    std::vector<uint32_t> GetMuteKeys() const override
    {
        return withMutes ? std::vector<uint32_t>{K(3, 10), K(3, 11), K(3, 12), K(3, 13)} : std::vector<uint32_t>{};
    }
    int GetPresetCount() const override { return presets; }
    int GetSpeakerCount() const override { return speakers; }
    void ObjectCallback(int) override {}
    void UpdatePresetName(int) override {}
    int LoadPreset(int n) override
    {
        Note("LoadPreset " + std::to_string(n));
        return 0;
    }
    int Rename(int n) override
    {
        Note("Rename " + std::to_string(n));
        return 0;
    }
    // The user's changes of the device's objects go to it; the families never
    // send back what the device or a handler produced (the base holds those back).
    bool WritesUserChange(ValueKind kind, int cls, int) const override { return kind != ValueKind::Int || cls < 60000; }
    void TextObjectCallback(uint32_t, ObjectT<char>& o, uint32_t) override
    {
        Note("text " + std::to_string(o.id) + "/" + std::to_string(o.sid));
    }
    void DeviceObjectCallback(uint32_t, ObjectT<int>& o, uint32_t) override
    {
        Note("object " + std::to_string(o.id) + "/" + std::to_string(o.sid));
    }
    void RefreshPage(int kind, int c) override { Note("RefreshPage " + std::to_string(kind) + " " + std::to_string(c)); }
    void OnReadI32(int cls, int obj, const std::vector<int>& v) override
    {
        ++reads;
        ++g_familyReads;
        DeviceData_Change(K(cls, obj), v, 0);
    }
    void OnReadFloat(int cls, int obj, const std::vector<float>& v) override { DeviceData_Change(K(cls, obj), v, 0); }
    void OnReadChar(int cls, int obj, const std::vector<char>& v) override { DeviceData_Change(K(cls, obj), v, 0); }
    void OnError(int, int, int) override { ++errorCount; }
    void OnAck(int, int) override { ++ackCount; }

    using CDeviceHandler::QueueReconnect;
    using CDeviceHandler::SendOfflineEdits;
    using CDeviceHandler::SetSpeakerSupport;

    void Note(const std::string& s)
    {
        std::lock_guard<std::mutex> g(lock);
        notes.push_back(s);
    }
    std::vector<std::string> Notes()
    {
        std::lock_guard<std::mutex> g(lock);
        return notes;
    }
    std::vector<std::pair<int, int>> States()
    {
        std::lock_guard<std::mutex> g(lock);
        return states;
    }

    bool withMutes = false;
    int presets = 0;
    int speakers = 0;
    std::atomic<int> reads{0};
    std::mutex lock;
    std::vector<std::pair<int, int>> states;
    std::vector<bool> stateOnGui;
    std::vector<std::string> notes;
};

// A control of one object: counts the values it is shown and on which thread.
class TestIntControl : public CDispatchObject0, public CDispatchObject<int> {
public:
    TestIntControl() : CDispatchObject<int>(this) {}
    ~TestIntControl() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<int>& o, uint32_t) override
    {
        shown.push_back(o.Get(0));
        onGui = onGui && IsGuiThread();
    }
    std::vector<int> shown;
    bool onGui = true;
};

template <class T>
std::unique_ptr<ObjectT<T>> MakeObject(int cls, int obj, std::vector<T> data, uint8_t flags = OF_READABLE | OF_WRITEABLE)
{
    auto o = std::make_unique<ObjectT<T>>(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj));
    o->flags = flags;
    o->SetMax(std::numeric_limits<T>::max());
    o->SetMin(std::numeric_limits<T>::lowest());
    o->data = std::move(data);
    return o;
}

// Captures the log at the debug level.
struct LogCapture {
    LogCapture()
    {
        old = LogLevel.load();
        LogLevel = LOG_DEBUG;
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(lock);
            lines.emplace_back(l);
        });
    }
    ~LogCapture()
    {
        SetLogSink(nullptr);
        LogLevel = old;
    }
    bool Has(const std::string& text) { return Count(text) > 0; }
    int Count(const std::string& text)
    {
        std::lock_guard<std::mutex> g(lock);
        int n = 0;
        for (auto& l : lines)
            if (l.find(text) != std::string::npos)
                ++n;
        return n;
    }
    int old;
    std::mutex lock;
    std::vector<std::string> lines;
};


// One real device (id 7) with a few objects, its handler on a scripted link,
// and the manual GUI pump as the GUI thread.
class HandlerTest : public ::testing::Test {
protected:
    static constexpr int DEV = 7;

    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        auto list = std::make_unique<ObjectList>();
        for (int c = 0; c < 4; ++c)
            list->AddObject(K(3, 10 + c), MakeObject<int>(3, 10 + c, {0}));
        list->AddObject(K(2, 5), MakeObject<int>(2, 5, {0}));
        list->AddObject(K(5, 14), MakeObject<int>(5, 14, {0}));
        list->AddObject(K(5, 10), MakeObject<int>(5, 10, {0}));
        list->AddObject(K(9, 8), MakeObject<char>(9, 8, std::vector<char>(16, 0)));
        list->AddObject(K(9, 7), MakeObject<char>(9, 7, std::vector<char>(16, 0), OF_READABLE));
        list->AddObject(K(5, 12), MakeObject<int>(5, 12, {1}, OF_READABLE));
        list->AddObject(K(InternalObject::CLASS, InternalObject::NAME_COPY),
                        MakeObject<char>(InternalObject::CLASS, InternalObject::NAME_COPY, std::vector<char>(16, 0)));
        list->AddObject(K(34, 1), MakeObject<char>(34, 1, {0, 0, 0, 0}));
        list->AddObject(K(34, 2), MakeObject<char>(34, 2, {0, 0, 0}));
        list->AddObject(K(11, 1), MakeObject<char>(11, 1, std::vector<char>(8, 0)));
        list->AddObject(K(4, 1), MakeObject<float>(4, 1, {0.0f}));
        list->AddObject(K(InternalObject::CLASS, InternalObject::LOAD_PRESET_1),
                        MakeObject<int>(InternalObject::CLASS, InternalObject::LOAD_PRESET_1, {0}));
        dispatcher.SetObjectList(DEV, std::move(list));

        ownedLink = std::make_unique<ScriptedLink>();
        link = ownedLink.get();
        host.makeLink = [this] { return std::make_unique<LinkProxy>(link); };
        info.DevId = DEV;
        info.Con.SetEthernet({127, 0, 0, 1});
        info.Con.bytes = {0x00, 0x1b, 0xc5, 0x0a, 0x0b, 0x0c};
        handler = std::make_unique<TestFamily>(info, &dispatcher, &host);
        handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        handler->SetDispatcher(&dispatcher);
        handler->Subscribe(DEV, 0xFFFF, 0xFFFF);
    }
    void TearDown() override
    {
        handler.reset();
        SetGuiLocalLoop(nullptr);
    }

    void Connect()
    {
        link->GoOnline();
        ASSERT_TRUE(link->WaitIdle(5000));
        pump.RunPending();
        link->ClearSent();
        handler->states.clear();
    }

    TestGuiPump pump;
    CDispatchBase dispatcher;
    RecordingHost host;
    DeviceInfo info;
    std::unique_ptr<ScriptedLink> ownedLink;
    ScriptedLink* link = nullptr;
    std::unique_ptr<TestFamily> handler;
};
