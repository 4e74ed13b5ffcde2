#pragma once
// A dispatcher with the object list of one device type, a template map that
// reads through stub creators, and the log lines of the run.

#include "StubObjects.h"
#include "foundation/Log.h"
#include "guiobjects/DeviceControlMap.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <memory>
#include <string>
#include <vector>

constexpr int kDevType = 112;

struct ScreenFixture : ::testing::Test {
    CDispatchBase d;
    ObjectCreatorRegistry creators;
    DeviceControlMap map;
    std::vector<std::string> log;
    int savedLevel = LogLevel;

    ScreenFixture()
    {
        LogLevel = LOG_DEBUG;
        SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        RegisterStubs(creators);
        ObjectList& list = d.templates.Add(kDevType);
        list.type = kDevType;
        AddInt(list, 3, 17, DT_PLAIN);
        AddInt(list, 3, 18, DT_GAIN);
        AddInt(list, 3, 19, DT_QUALI);
        AddInt(list, 3, 20, DT_TEMP);
        AddInt(list, 3, 21, DT_VOLTAGE);
        list.AddObject(ObjectKey::Make(4, 1), std::make_unique<ObjectT<float>>(4, 1));
        list.AddObject(ObjectKey::Make(9, 7), std::make_unique<ObjectT<char>>(9, 7));
        map.dispatcher = &d;
        map.SetCreators(&creators);
    }
    ~ScreenFixture() override
    {
        SetLogSink(nullptr);
        LogLevel = savedLevel;
    }

    static void AddInt(ObjectList& list, uint16_t id, uint16_t sid, uint16_t dtype)
    {
        auto o = std::make_unique<ObjectT<int>>(id, sid);
        o->SetDtype(dtype);
        list.AddObject(ObjectKey::Make(id, sid), std::move(o));
    }

    // A document with one screen of the fixture's device type around the body.
    static std::string Doc(const std::string& body, const std::string& guityp = "DEVGUI",
                           const std::string& name = "Vorn24", const std::string& extra = "")
    {
        return "<?xml version=\"1.0\"?>\n<root>" + Screen(body, guityp, name) + extra + "</root>";
    }
    static std::string Screen(const std::string& body, const std::string& guityp = "DEVGUI",
                              const std::string& name = "Vorn24", const std::string& usermode = "user")
    {
        return "<guilist><desc>test screen</desc><head><deviceinfo><type>" + std::to_string(kDevType) +
               "</type><name>" + name + "</name><guityp>" + guityp + "</guityp><usermode>" + usermode +
               "</usermode></deviceinfo></head><body>" + body + "</body></guilist>";
    }

    bool Logged(const std::string& part) const
    {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

    int Read(const std::string& text, int checkLevel = 0, const std::string& file = "")
    {
        return map.ParseXML(text, GUI_PARSE_TEMPLATE, checkLevel, file);
    }
};
