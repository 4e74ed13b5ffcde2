#pragma once
// A dispatcher holding one device of the fixture's type with a data object of
// each value type, a device-wide recorder standing where the device handler
// stands (it sees every write a control object makes), and the log.

#include "foundation/Log.h"
#include "guiobjects/CButtonOptionObj.h"
#include "guiobjects/CLabelObj.h"
#include "guiobjects/ControlObjects.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What reached the device-wide subscriber: one entry per change.
struct WriteEntry {
    uint32_t dev = 0;
    uint32_t key = 0;
    std::vector<double> values;
    uint32_t flags = 0;
};

class WriteRecorder : public CDispatchObject0,
                      public CDispatchObject<char>,
                      public CDispatchObject<int>,
                      public CDispatchObject<float> {
public:
    WriteRecorder() : CDispatchObject<char>(this), CDispatchObject<int>(this), CDispatchObject<float>(this) {}
    ~WriteRecorder() override { StopDispatch(); }
    void OnDispatch(uint32_t dev, ObjectT<char>& o, uint32_t f) override { Add(dev, o, f); }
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

constexpr uint32_t kDev = 7;
constexpr uint32_t kDev2 = 8;
constexpr int kType = 112;

struct ControlFixture : ::testing::Test {
    CDispatchBase d;
    WriteRecorder handler;
    std::vector<std::string> log;
    int savedLevel = LogLevel;

    // Keys of the fixture's data objects.
    static constexpr uint32_t kInt = ObjectKey::Make(3, 17), kGain = ObjectKey::Make(3, 18),
                              kQuali = ObjectKey::Make(3, 19), kTemp = ObjectKey::Make(3, 20),
                              kVolt = ObjectKey::Make(3, 21), kFloat = ObjectKey::Make(4, 1),
                              kChar = ObjectKey::Make(9, 7), kReadOnly = ObjectKey::Make(3, 30),
                              kTriple = ObjectKey::Make(3, 31);

    ControlFixture()
    {
        LogLevel = LOG_DEBUG;
        SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        d.SetObjectList(kDev, List());
        d.SetObjectList(kDev2, List());
        {
            auto g = d.Lock();
            d.templates.Add(kType, List());
        }
        handler.SetDispatcher(&d);
        handler.Subscribe(kDev, 0xFFFF, 0xFFFF);
        handler.Subscribe(kDev2, 0xFFFF, 0xFFFF);
    }
    ~ControlFixture() override
    {
        SetLogSink(nullptr);
        LogLevel = savedLevel;
    }

    static std::unique_ptr<ObjectList> List()
    {
        auto l = std::make_unique<ObjectList>();
        l->type = kType;
        auto addInt = [&](uint32_t key, uint16_t dtype, std::vector<int> v, uint8_t flags) {
            auto o = std::make_unique<ObjectT<int>>(ObjectKey::Id(key), ObjectKey::Sid(key));
            o->SetDtype(dtype);
            o->data = std::move(v);
            o->SetMin(-1000);
            o->SetMax(1000);
            o->flags = flags;
            l->AddObject(key, std::move(o));
        };
        constexpr uint8_t RW = OF_READABLE | OF_WRITEABLE;
        addInt(kInt, DT_PLAIN, {0}, RW);
        addInt(kGain, DT_GAIN, {0}, RW);
        addInt(kQuali, DT_QUALI, {0}, RW);
        addInt(kTemp, DT_TEMP, {0}, RW);
        addInt(kVolt, DT_VOLTAGE, {0}, RW);
        addInt(kReadOnly, DT_PLAIN, {4}, OF_READABLE);
        addInt(kTriple, DT_PLAIN, {1, 2, 3}, RW);
        auto f = std::make_unique<ObjectT<float>>(4, 1);
        f->flags = RW;
        f->SetMin(-10.0f);
        f->SetMax(10.0f);
        l->AddObject(kFloat, std::move(f));
        auto c = std::make_unique<ObjectT<char>>(9, 7);
        c->data = {'A', 'B', '\0', 'C'};
        c->flags = RW;
        l->AddObject(kChar, std::move(c));
        return l;
    }

    static CInit Record(int type, uint32_t key, std::string name = "ctl")
    {
        return CInit(type, LOGPOS_DEFAULT, LOGPOS_DEFAULT, std::move(name), ObjectKey::Id(key), ObjectKey::Sid(key));
    }

    // Binds an object as the screen reader does for a device: dispatcher, Init, registration.
    template <class O> O& Bind(O& o, const CInit& r, uint32_t dev = kDev)
    {
        o.SetDispatcher(&d);
        o.Init(dev, r);
        o.RegisterAll();
        return o;
    }

    // A value arriving from the device, as the handler publishes it.
    template <class E> void Publish(uint32_t key, std::vector<E> v, uint32_t dev = kDev, uint32_t flags = 0)
    {
        d.SetValue<E>(dev, &key, v, flags | DF_FORCE, &handler);
    }

    bool Logged(const std::string& a, const std::string& b = "") const
    {
        for (const auto& l : log)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos)
                return true;
        return false;
    }
    int CountLogged(const std::string& a) const
    {
        int n = 0;
        for (const auto& l : log)
            n += l.find(a) != std::string::npos;
        return n;
    }
};

// A description record with the given parameters added.
inline CInit With(CInit r, std::initializer_list<std::pair<const char*, const char*>> params)
{
    for (const auto& [k, v] : params)
        r.params.Add(k, v);
    return r;
}
