#pragma once
// Screens on a module of the installation's own device type whose handler is
// connected over loopback to an emulated device: the control and document
// builders, the object lookup, and a fixture holding one emulated module, its
// handler and one screen copied from a template.

#include "../devices/VornFixture.h"
#include "EmuScreen.h"
#include "TestEvents.h"
#include "TestGuiPump.h"
#include "devices/ComClassLink.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ASPPacket.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr int DEV = 5, TYPE = 112;

// A control 24 pixels high.
inline std::string Ctl(const char* type, int id, int sid, const char* name, int x, int y, int w,
                       const std::string& params = "")
{
    return std::string("<control type=\"") + type + "\" id=\"" + std::to_string(id) + "\" sid=\"" +
           std::to_string(sid) + "\" name=\"" + name + "\"><left a=\"" + std::to_string(x) + "\" size=\"" +
           std::to_string(w) + "\"/><top a=\"" + std::to_string(y) + "\" size=\"24\"/>" +
           (params.empty() ? "" : "<param>" + params + "</param>") + "</control>";
}

inline std::string Ctl(const char* type, int id, int sid, const char* name, int x, int y, int w, int h,
                       const std::string& params = "")
{
    return std::string("<control type=\"") + type + "\" id=\"" + std::to_string(id) + "\" sid=\"" +
           std::to_string(sid) + "\" name=\"" + name + "\"><left a=\"" + std::to_string(x) + "\" size=\"" +
           std::to_string(w) + "\"/><top a=\"" + std::to_string(y) + "\" size=\"" + std::to_string(h) + "\"/>" +
           (params.empty() ? "" : "<param>" + params + "</param>") + "</control>";
}

inline std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\"?><root><guilist><desc>emu screen</desc><head><deviceinfo><type>" +
           std::to_string(TYPE) + "</type><name>Vorn24</name><guityp>DEVGUI</guityp><usermode>user</usermode>" +
           "</deviceinfo></head><body>" + body + "</body></guilist></root>";
}

template <class O> O* Find(CFactory& screen, const std::string& name)
{
    for (auto& [key, o] : screen.objects)
        if (o->init.name == name)
            return dynamic_cast<O*>(o.get());
    return nullptr;
}

// One emulated module of the installation's own device type and its handler,
// connected over loopback and online.
class ModuleOnEmulator : public ::testing::Test {
protected:
    // Changes both sides' objects before anything connects (emulator store,
    // program's object list).
    virtual void Prepare(dspemu::EmuDevice&, ObjectList&) {}
    // Sees the device type's data as soon as the emulated store holds it.
    virtual void Loaded(const dspemu::DeviceTypeData&) {}
    // Whether the emulated module runs the device type's preset library.
    virtual bool WithLibrary() const { return false; }

    // Call through ASSERT_NO_FATAL_FAILURE: a failed step ends only this function.
    void ConnectModule()
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        dev = emu.AddDevice();
        ASSERT_NE(dev, nullptr) << emu.Error();
        dspemu::DeviceTypeData data;
        std::string error;
        ASSERT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, TYPE, data, error)) << error;
        dev->Objects().Clear();
        dev->Objects().Load(data.objects);
        Loaded(data);
        auto list = DeviceList(TYPE);
        auto tmpl = DeviceList(TYPE);
        Prepare(*dev, *list);
        Prepare(*dev, *tmpl);
        if (WithLibrary() && !data.library.Empty())
            dev->EnableLibrary(data.library);
        ASSERT_TRUE(emu.Start());

        dispatcher.SetObjectList(DEV, std::move(list));
        {
            auto g = dispatcher.Lock();
            dispatcher.templates.Add(TYPE, std::move(tmpl));
        }
        host.makeLink = [this] { return std::make_unique<ComClassLink>(pool); };
        ASSERT_NO_FATAL_FAILURE(ConnectHandler(*dev, DEV, info, handler));
    }
    // Makes the handler of an emulated device of the type as the program makes
    // one, connects it over loopback, and waits until it is online and its
    // first reads are answered. The device's object list is the dispatcher's
    // already. Call through ASSERT_NO_FATAL_FAILURE.
    void ConnectHandler(dspemu::EmuDevice& device, int devId, DeviceInfo& devInfo,
                        std::unique_ptr<CDeviceHandler>& made)
    {
        devInfo.DevId = devId;
        devInfo.Type = TYPE;
        devInfo.DevName = "Vorn24";
        devInfo.Con.SetEthernet({127, 0, 0, 1});
        made = HandlerFactory::Create(devInfo, &dispatcher, &host);
        ASSERT_NE(made, nullptr);
        made->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        made->SetUi(&ui);
        ui.devices[devId] = made.get();
        ComClass scan(pool);
        ASSERT_EQ(scan.Connect(0, "127.0.0.1", device.Port()), 0);
        ASSERT_TRUE(WaitUntil([&] { return scan.GetState() == ComClass::ST_CONNECTED; }));
        ASSERT_EQ(made->GetLink().PickConnection(scan), 0);
        made->SetDeviceState(CDS_CONNECTED, 0);
        ASSERT_TRUE(WaitUntil([&] { return (made->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; }));
        pump.RunPending();
        ASSERT_EQ(made->Wait(kTestWait), 1);
    }
    // Reads the document's screens and copies the first one, sized w x h, onto
    // the module. Call through ASSERT_NO_FATAL_FAILURE.
    void CopyScreen(const std::string& document, CFactory& screen, int w, int h)
    {
        ASSERT_TRUE(ReadScreens(map, creators, dispatcher, document));
        CopyFirstScreen(map, screen, w, h, DEV);
    }
    // The link stops before the screen goes, the handler after it.
    void StopLink()
    {
        if (handler)
            handler->GetLink().Stop(true);
    }
    void EndModule()
    {
        handler.reset();
        pump.RunPending();
        SetGuiLocalLoop(nullptr);
    }

    // What the program has made so far has reached the device: its posted
    // work ran and the device answered a fence read queued after it (a device
    // answers in order). A test looks after this that nothing more is written.
    bool Drained()
    {
        pump.RunPending();
        return handler->Wait(TestWaitInt(kTestWait)) == 1;
    }

    // Every write the device received, in order, with its values.
    struct Write {
        int cls, obj;
        std::vector<int> values;
        bool operator==(const Write&) const = default;
    };
    std::vector<Write> Writes()
    {
        std::vector<Write> out;
        for (const auto& e : dev->Record().Snapshot())
            if (e.Command() == ASP_CMD_WRITE) {
                Write w{e.cls, e.obj, {}};
                for (size_t i = 0; i < e.payload.size() / 4; ++i)
                    w.values.push_back(e.Int(i));
                out.push_back(std::move(w));
            }
        return out;
    }
    // Waits until n writes arrived and for whatever else is on its way.
    std::vector<Write> WaitWrites(size_t n)
    {
        WaitUntil([&] { return Writes().size() >= n; });
        EXPECT_TRUE(Drained());
        return Writes();
    }

    // The entries of one command to one object, in order.
    std::vector<dspemu::RecordedEntry> Entries(int command, int cls, int obj)
    {
        return RecordedEntries(*dev, command, cls, obj);
    }
    // The first value of each write to the object, in order.
    std::vector<int> WritesTo(int cls, int obj)
    {
        std::vector<int> out;
        for (const auto& e : Entries(ASP_CMD_WRITE, cls, obj))
            out.push_back(e.Int(0));
        return out;
    }
    // How many writes the device received.
    int AllWrites() { return WriteCount(*dev); }

    TestGuiPump pump;
    IOCPPool pool{4};
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = nullptr;
    CDispatchBase dispatcher;
    VornHost host;
    ScriptUi ui;
    DeviceInfo info;
    std::unique_ptr<CDeviceHandler> handler;
    ObjectCreatorRegistry creators;
    DeviceControlMap map;
};

// ... and one screen copied from a template.
class ModuleScreenEmulator : public ModuleOnEmulator {
protected:
    virtual std::string Body() = 0;
    bool WithLibrary() const override { return true; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ConnectModule());

        screen = std::make_unique<CFactory>();
        ASSERT_NO_FATAL_FAILURE(CopyScreen(Document(Body()), *screen, 480, 230));
        Tick();
    }
    void TearDown() override
    {
        StopLink();
        screen.reset();
        EndModule();
    }

    void Tick()
    {
        pump.RunPending();
        handler->PopulateLiveData();
        pump.RunPending();
    }
    bool Until(const std::function<bool()>& pred) { return TickedUntil(*handler, pred); }
    // The model holds the value and the receive that stored it has ended (see
    // CopiedScreenOnEmulator::ModelHolds).
    bool ModelHolds(int cls, int obj, int v)
    {
        return Until([&] {
            std::vector<int> got;
            return dispatcher.GetValues<int>(DEV, K(cls, obj), got) && !got.empty() && got[0] == v;
        }) && Drained();
    }

    std::unique_ptr<CFactory> screen;
};

// ... and one screen the test writes itself, sized for its controls, copied
// onto the module; the device's record starts empty after the first publish
// tick, so a test sees only what it causes.
class CopiedScreenOnEmulator : public ModuleOnEmulator {
protected:
    virtual std::string ScreenDocument() = 0;
    virtual int ScreenWidth() const { return 480; }
    virtual int ScreenHeight() const { return 230; }
    // What the device reports before the screen opens. Call through ASSERT_NO_FATAL_FAILURE.
    virtual void BeforeScreen() {}
    // The tick that shows the values received so far on the new screen.
    virtual void FirstTick() { Tick(); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ConnectModule());
        ASSERT_NO_FATAL_FAILURE(BeforeScreen());
        ASSERT_NO_FATAL_FAILURE(CopyScreen(ScreenDocument(), screen, ScreenWidth(), ScreenHeight()));
        FirstTick();
        dev->Record().Clear();
    }
    void TearDown() override
    {
        StopLink();
        screen.Clear();
        EndModule();
    }

    // One publish tick of the handler, as the program's timer runs it.
    void Tick()
    {
        pump.RunPending();
        handler->PopulateLiveData();
    }
    // Waits until the model holds the pushed value (it arrives on a transport
    // thread) and the receive that stored it has ended: it queues the value
    // for the next tick only after storing it, and the answer to a fence sent
    // now comes after it.
    template <class E = int> bool ModelHolds(int cls, int obj, E v)
    {
        return WaitUntil([&] {
            std::vector<E> got;
            return dispatcher.GetValues<E>(DEV, K(cls, obj), got) && !got.empty() && got[0] == v;
        }) && Drained();
    }

    CFactory screen;
};
