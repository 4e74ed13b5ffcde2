#pragma once
// A device handler on the program's real link, talking to an emulated device
// over loopback: the family below does what every family does for the base
// (connect sequence, received values into the model, store answers, preset
// loads), so the base's behaviour can be watched end to end.

#include "HandlerFilesFixture.h"
#include "TestGuiPump.h"
#include "devices/ComClassLink.h"
#include "dspemu/Emulator.h"
#include "dspemu/LibrarySlots.h"
#include "dspemu/ObjectListSource.h"
#include "foundation/IOCPPool.h"
#include "model/ValueConversions.h"

#include <chrono>

class EmuFamily : public CDeviceHandler {
public:
    EmuFamily(const DeviceInfo& info, CDispatchBase* d, HandlerHost* host) : CDeviceHandler(info, d, host)
    {
        SetSpeakerSupport(true, 4);
    }
    ~EmuFamily() override { StopCallbacks(); }

    int ChangeDeviceState(int state, int arg) override
    {
        {
            std::lock_guard<std::mutex> g(lock);
            states.emplace_back(state, arg);
            stateOnGui.push_back(IsGuiThread());
        }
        switch (state) {
        case CDS_CONNECTED: {
            // The device sends all its values; its answer to the fence read
            // tells that every one of them is in.
            const int r = CControl(1, 0, 0);
            GetLink().Read(0, 999, false);
            return r;
        }
        case CDS_ANSWERSCOMPLETE:
        case CDS_RECONNECTED:
            SetStateFlag(2, true);
            return 0;
        case CDS_CONNECTIONLOST:
            SetStateFlag(2, false);
            return 0;
        case CDS_RELOAD:
            return CControl(1, 0, 0);
        case CDS_DISCONNECT:
            return CControl(2, 0, 0);
        case CDS_RECONNECT:
            return CControl(3, 0, 0);
        case CDS_LOADPRESET:
            SetLocalValueI32(K(5, 10), arg, DF_STORE_ONLY, true);
            return SendWriteI32(5, 10, arg);
        default:
            return 0;
        }
    }
    void SetMuteAll(bool on) override
    {
        for (uint32_t k : GetMuteKeys()) {
            SetLocalValueI32(k, on ? 1 : 0, DF_STORE_ONLY, true);
            SendWriteI32(ObjectKey::Id(k), ObjectKey::Sid(k), on ? 1 : 0);
        }
    }
    std::vector<uint32_t> GetMuteKeys() const override { return {K(22, 14), K(22, 15), K(22, 16), K(22, 17)}; }
    int GetPresetCount() const override { return Count(4); }
    int GetSpeakerCount() const override { return Count(5); }
    void ObjectCallback(int) override {}
    void UpdatePresetName(int) override {}
    int LoadPreset(int n) override { return ChangeDeviceState(CDS_LOADPRESET, n); }
    int Rename(int) override { return 0; }
    // The user's changes of the device's objects go to it; what the device or
    // a handler produced is never sent back (the base holds those back).
    bool WritesUserChange(ValueKind kind, int cls, int) const override { return kind != ValueKind::Int || cls < 60000; }
    void DeviceObjectCallback(uint32_t, ObjectT<int>&, uint32_t) override {}
    void RefreshPage(int, int) override {}
    void OnReadI32(int cls, int obj, const std::vector<int>& v) override
    {
        ++reads;
        // Names travel as ints, four characters each; the model keeps bytes.
        std::vector<char> probe;
        if (GetObjectText(static_cast<uint32_t>(GetDevId()), cls, obj, probe) == 0) {
            std::vector<char> bytes;
            for (int x : v)
                for (int k = 0; k < 4; ++k)
                    bytes.push_back(static_cast<char>(static_cast<uint32_t>(x) >> (8 * k)));
            DeviceData_Change(K(cls, obj), bytes, 0);
            return;
        }
        DeviceData_Change(K(cls, obj), v, 0);
    }
    void OnReadFloat(int cls, int obj, const std::vector<float>& v) override
    {
        ++reads;
        DeviceData_Change(K(cls, obj), v, 0);
    }
    void OnReadChar(int cls, int obj, const std::vector<char>& v) override
    {
        ++reads;
        DeviceData_Change(K(cls, obj), v, 0);
    }
    void OnError(int cls, int obj, int code) override
    {
        if (cls == 0 && obj == 999) {
            ChangeDeviceState(CDS_ANSWERSCOMPLETE, 0);
            return;
        }
        if (cls == 5 && (obj == 12 || obj == 13))
            SetStoreReply(1001, -1);
        lastError = code;
        ++errorCount;
    }
    void OnAck(int cls, int obj) override
    {
        if (cls == 5 && (obj == 12 || obj == 13))
            SetStoreReply(0, -1);
        ++ackCount;
    }

    std::vector<std::pair<int, int>> States()
    {
        std::lock_guard<std::mutex> g(lock);
        return states;
    }
    bool HasState(int state)
    {
        for (auto& s : States())
            if (s.first == state)
                return true;
        return false;
    }

    std::atomic<int> reads{0};
    std::atomic<int> lastError{0};
    std::mutex lock;
    std::vector<std::pair<int, int>> states;
    std::vector<bool> stateOnGui;

private:
    int Count(int obj) const
    {
        int n = 0;
        return GetObjectValueI32(5, obj, n) == 0 ? n : 0;
    }
};

// A host whose links are the program's own, on one completion-port pool.
class EmuHost : public RecordingHost {
public:
    explicit EmuHost(IOCPPool& pool) : pool_(pool)
    {
        makeLink = [this] { return std::make_unique<ComClassLink>(pool_); };
    }

private:
    IOCPPool& pool_;
};

class EmuHandlerTest : public ::testing::Test {
protected:
    static constexpr int DEV = 21;
    static constexpr int TYPE = 20;
    static constexpr int PRESETS = 3, SPEAKERS = 2; // preset slots 0-3, speaker slots 4-5

    static std::unique_ptr<ObjectT<int>> Obj(int cls, int obj, int value, uint8_t flags, uint32_t marks = 0,
                                             int ch = 0)
    {
        auto o = MakeObject<int>(cls, obj, {value}, flags);
        o->SetFlagWord(o->GetFlagWord() | marks | (static_cast<uint32_t>(ch) << 24));
        o->SetMin(-100000);
        o->SetMax(100000);
        return o;
    }

    // The device: preset, setting, speaker, mute and name objects and the
    // library commands, flagged as an installed object list flags them.
    static std::unique_ptr<ObjectList> DeviceList()
    {
        constexpr uint8_t RW = OF_READABLE | OF_WRITEABLE | OF_STORABLE;
        auto l = std::make_unique<ObjectList>();
        l->type = TYPE;
        l->name = "DSP-44";
        auto add = [&](std::unique_ptr<ObjectO> o) {
            const uint32_t key = o->GetKey();
            l->AddObject(key, std::move(o));
        };
        auto obj = [](int cls, int o, int v, uint8_t flags, uint32_t marks = 0, int ch = 0) {
            return std::unique_ptr<ObjectO>(Obj(cls, o, v, flags, marks, ch));
        };
        add(obj(20, 1, 1, RW | OF_PRESET));
        add(obj(20, 2, 2, RW | OF_PRESET));
        add(obj(7, 1, 3, RW | OF_SYSPARAM));
        for (int c = 0; c < 4; ++c) {
            auto s = Obj(30, 1 + c, 100 + c, RW, kMarkSpkLib, c);
            s->SetIncSid(1);
            add(std::move(s));
            add(obj(22, 14 + c, 0, RW));
            add(obj(5, 14 + c, 0, RW));
        }
        add(obj(5, 4, PRESETS, OF_READABLE));
        add(obj(5, 5, SPEAKERS, OF_READABLE));
        for (int o : {10, 11, 12, 13})
            add(obj(5, o, 0, RW));
        for (int o : {100, 101, 102, 103})
            add(obj(1, o, 0, RW));
        add(obj(10, 9, 0, RW));
        add(obj(10, 15, 1, RW));
        add(obj(18, 1, 0, RW));
        add(MakeObject<char>(34, 10, std::vector<char>(4, 0), RW)); // an output sum: four bytes
        for (int n = 6; n <= 9 + PRESETS + SPEAKERS; ++n) {
            auto t = MakeObject<char>(9, n, std::vector<char>(16, 0), RW);
            add(std::move(t));
        }
        return l;
    }

    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        dir = FreshTestDir("emuhandler");
        ui.folder = dir;
        auto list = DeviceList();
        dev = emu.AddDevice();
        ASSERT_NE(dev, nullptr) << emu.Error();
        dev->Objects().Clear();
        dev->Objects().Load(dspemu::ObjectDefsFromList(*list));
        dev->EnableLibrary(dspemu::LibraryLayoutFromList(*list));
        ASSERT_TRUE(emu.Start());

        dispatcher.SetObjectList(DEV, DeviceList());
        {
            auto g = dispatcher.Lock();
            dispatcher.templates.Add(TYPE, DeviceList());
        }
        info.DevId = DEV;
        info.Type = TYPE;
        info.DevName = "DSP-44";
        info.LibName = "Factory";
        info.LibNumber = 3;
        handler = MakeHandler();
    }
    void TearDown() override
    {
        handler.reset();
        pump.RunPending();
        SetGuiLocalLoop(nullptr);
    }

    std::unique_ptr<EmuFamily> MakeHandler()
    {
        auto h = std::make_unique<EmuFamily>(info, &dispatcher, &host);
        h->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        h->SetDispatcher(&dispatcher);
        h->Subscribe(static_cast<uint32_t>(DEV), 0xFFFF, 0xFFFF);
        h->SetUi(&ui);
        ui.devices[DEV] = h.get();
        return h;
    }

    // Connects the handler's link and runs the connect sequence to its end.
    void Connect()
    {
        ASSERT_EQ(handler->GetLink().Connect(0, "127.0.0.1", dev->Port()), 0);
        ASSERT_TRUE(WaitUntil([this] { return handler->HasState(CDS_RECONNECTED); }));
        handler->SetDeviceState(CDS_CONNECTED, 0);
        ASSERT_TRUE(WaitUntil([this] { return handler->HasState(CDS_ANSWERSCOMPLETE); }));
        handler->PopulateLiveData();
        dev->Record().Clear();
    }

    int Model(int cls, int obj)
    {
        std::vector<int> v;
        return dispatcher.GetValues<int>(DEV, K(cls, obj), v) && !v.empty() ? v[0] : -999;
    }
    int Live(int cls, int obj)
    {
        auto v = dev->Objects().GetInts(cls, obj);
        return v.empty() ? -999 : v[0];
    }
    // The device's name object as text.
    std::string DeviceText(int cls, int obj)
    {
        std::string s;
        for (int x : dev->Objects().GetInts(cls, obj))
            for (int k = 0; k < 4; ++k)
                s.push_back(static_cast<char>(static_cast<uint32_t>(x) >> (8 * k)));
        return s.substr(0, s.find('\0'));
    }
    // Writes the device received for an object, in order.
    std::vector<int> WritesTo(int cls, int obj)
    {
        std::vector<int> out;
        for (const auto& e : dev->Record().Snapshot())
            if (e.Command() == ASP_CMD_WRITE && e.cls == cls && e.obj == obj)
                out.push_back(e.Int(0));
        return out;
    }
    // Waits until the device has received a write of value to the object
    // (writes leave in batches, a moment after they are made).
    bool Received(int cls, int obj, int value)
    {
        return dev->Record().WaitFor(
            [&](const std::vector<dspemu::RecordedEntry>& r) {
                for (const auto& e : r)
                    if (e.Command() == ASP_CMD_WRITE && e.cls == cls && e.obj == obj && e.Int(0) == value)
                        return true;
                return false;
            },
            TestWaitInt(kTestWait));
    }
    // Sets the device's live value and stores it into a slot, as the device's
    // own front panel would.
    void SeedPreset(int slot, int value)
    {
        dev->Objects().SetInts(20, 1, {value});
        ASSERT_TRUE(dev->Library()->StorePreset(slot));
    }

    TestGuiPump pump;
    IOCPPool pool{4};
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = nullptr;
    CDispatchBase dispatcher;
    EmuHost host{pool};
    ScriptUi ui;
    DeviceInfo info;
    std::filesystem::path dir;
    std::unique_ptr<EmuFamily> handler;
};
