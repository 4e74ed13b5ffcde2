#pragma once
// The screen both control-screen benchmarks build: 2000 label and option
// objects over the 40 parameters of one device type, and the device's list.

#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int kObjects = 2000;
constexpr int kDevType = 112;
constexpr uint32_t kDev = 7;

std::unique_ptr<ObjectList> List()
{
    auto l = std::make_unique<ObjectList>();
    l->type = kDevType;
    for (int sid = 0; sid < 40; ++sid) {
        auto o = std::make_unique<ObjectT<int>>(3, static_cast<uint16_t>(sid));
        o->SetDtype(static_cast<uint16_t>(sid % 5));
        o->data = {sid * 7};
        o->flags = OF_READABLE | OF_WRITEABLE;
        l->AddObject(ObjectKey::Make(3, static_cast<uint16_t>(sid)), std::move(o));
    }
    return l;
}

std::string Description()
{
    std::string text = "<?xml version=\"1.0\"?>\n<root><guilist><desc>bench</desc><head><deviceinfo><type>" +
                       std::to_string(kDevType) +
                       "</type><name>big</name><guityp>DEVGUI</guityp>"
                       "<usermode>user</usermode></deviceinfo></head><body>\n";
    for (int c = 0; c < kObjects; ++c) {
        const bool option = c % 4 == 0;
        text += std::string("<control type=\"") + (option ? "BUTTONOPTION" : "LABEL") + "\" id=\"3\" sid=\"" +
                std::to_string(c % 40) + "\" name=\"Control " + std::to_string(c) + "\"><left a=\"" +
                std::to_string(c % 40 * 30) + "\" size=\"28\"/><top a=\"" + std::to_string(c / 40 * 22) +
                "\" size=\"20\"/><param>" + (option ? "<SetValue>1</SetValue><SetLabel>On</SetLabel>" : "") +
                "<SetMax>100</SetMax><SetMin>-100</SetMin></param></control>\n";
    }
    return text + "</body></guilist></root>\n";
}

double Us(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

} // namespace
