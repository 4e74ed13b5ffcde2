#pragma once
// A dispatcher holding one device with a crossover block (id 60: slope b at
// the sub-ids 4b + 10 .. 4b + 13) and a dynamics block (id 28: curve b at
// 20 + 10b, ratio six above, curve 0 with a float ratio, curve 2 with a whole
// number), a device-wide recorder where the device handler stands, a probe
// that follows single parameters as the screen's other objects do, and the log.

#include "ControlFixture.h"
#include "DiagramMouse.h"

#include "guiobjects/CLimExpDiagramObj.h"
#include "guiobjects/CXOVDiagramObj.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

// An object subscriber of single keys: what the screen's other controls of
// the same parameter hear.
class KeyProbe : public CDispatchObject0, public CDispatchObject<int>, public CDispatchObject<float> {
public:
    KeyProbe() : CDispatchObject<int>(this), CDispatchObject<float>(this) {}
    ~KeyProbe() override { StopDispatch(); }
    void OnDispatch(uint32_t dev, ObjectT<int>& o, uint32_t f) override { Add(dev, o, f); }
    void OnDispatch(uint32_t dev, ObjectT<float>& o, uint32_t f) override { Add(dev, o, f); }
    std::vector<WriteEntry> entries;

private:
    template <class E> void Add(uint32_t dev, ObjectT<E>& o, uint32_t f)
    {
        WriteEntry e{dev, o.GetKey(), {}, f};
        for (E x : o.data)
            e.values.push_back(static_cast<double>(x));
        entries.push_back(std::move(e));
    }
};

// Frequency ranges of slopes 0 and 1; threshold ranges of curves 0 and 2 (tenths).
struct DiagramRanges {
    int f0lo = 20, f0hi = 20000, f1lo = 10, f1hi = 24000;
    int t0lo = -1000, t0hi = 0, t2lo = -800, t2hi = 200;
};

struct DiagramObjFixture : ::testing::Test {
    using Ranges = DiagramRanges;

    static constexpr uint16_t XOV = 60, DYN = 28;
    static constexpr uint32_t Held = CDiagram::K_MOUSELEFT;

    CDispatchBase d;
    WriteRecorder handler;
    KeyProbe probe;
    std::vector<std::string> log;
    int savedLevel = LogLevel;

    DiagramObjFixture()
    {
        LogLevel = LOG_DEBUG;
        SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        handler.SetDispatcher(&d);
        probe.SetDispatcher(&d);
    }
    ~DiagramObjFixture() override
    {
        SetLogSink(nullptr);
        LogLevel = savedLevel;
    }

    static void AddInt(ObjectList& l, uint16_t id, uint16_t sid, int v, int lo, int hi)
    {
        auto o = std::make_unique<ObjectT<int>>(id, sid);
        o->data = {v};
        o->SetMin(lo);
        o->SetMax(hi);
        o->flags = OF_READABLE | OF_WRITEABLE;
        l.AddObject(ObjectKey::Make(id, sid), std::move(o));
    }
    static void AddFloat(ObjectList& l, uint16_t id, uint16_t sid, float v, float lo, float hi)
    {
        auto o = std::make_unique<ObjectT<float>>(id, sid);
        o->data = {v};
        o->SetMin(lo);
        o->SetMax(hi);
        o->flags = OF_READABLE | OF_WRITEABLE;
        l.AddObject(ObjectKey::Make(id, sid), std::move(o));
    }
    static std::unique_ptr<ObjectList> List(const Ranges& r = {})
    {
        auto l = std::make_unique<ObjectList>();
        l->type = kType;
        // slope 0: Butterworth high-pass 24 dB at 100 Hz; slope 1: low-pass at 2000 Hz
        AddInt(*l, XOV, 10, 16, 0, 31);
        AddInt(*l, XOV, 11, 100, r.f0lo, r.f0hi);
        AddInt(*l, XOV, 12, 0, -150, 150);
        AddInt(*l, XOV, 13, 707, 500, 2000);
        AddInt(*l, XOV, 14, 15, 0, 31);
        AddInt(*l, XOV, 15, 2000, r.f1lo, r.f1hi);
        AddInt(*l, XOV, 16, -35, -150, 150);
        AddInt(*l, XOV, 17, 1000, 500, 2000);
        AddInt(*l, DYN, 20, -200, r.t0lo, r.t0hi);
        AddFloat(*l, DYN, 26, 0.5f, 0.0f, 1.0f);
        AddInt(*l, DYN, 40, -100, r.t2lo, r.t2hi);
        AddInt(*l, DYN, 46, 4, 1, 100);
        return l;
    }
    void SetDevice(const Ranges& r = {}, uint32_t dev = kDev)
    {
        d.SetObjectList(dev, List(r));
        handler.Subscribe(dev, 0xFFFF, 0xFFFF);
    }

    static CInit Record(int type, uint16_t id, uint16_t sid, std::vector<std::pair<std::string, std::string>> params,
                        int height = 300)
    {
        CInit r(type, PackPos(ALIGN_LEFT, 0, 500), PackPos(ALIGN_LEFT, 0, height), "diagram", id, sid);
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        return r;
    }
    template <class O> O& Bind(O& o, const CInit& r, uint32_t dev = kDev)
    {
        o.SetDispatcher(&d);
        o.Init(dev, r);
        o.RegisterAll();
        return o;
    }
    template <class E> void Publish(uint16_t id, uint16_t sid, E v, uint32_t dev = kDev)
    {
        const uint32_t key = ObjectKey::Make(id, sid);
        d.SetValue<E>(dev, &key, std::vector<E>{v}, DF_FORCE, &handler);
    }
    // The entries that reached the handler from anyone but itself.
    std::vector<WriteEntry> Writes(size_t from = 0) const
    {
        return std::vector<WriteEntry>(handler.entries.begin() + static_cast<long>(from), handler.entries.end());
    }
    bool Logged(const std::string& a) const
    {
        for (const auto& l : log)
            if (l.find(a) != std::string::npos)
                return true;
        return false;
    }
};
