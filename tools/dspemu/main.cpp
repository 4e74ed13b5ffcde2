// dspemu: emulates DSP devices on loopback addresses for manual runs of the
// program and its tools. Tests use the emulator library in-process instead.

#include "dspemu/ChainTopology.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/Emulator.h"
#include "dspemu/FirmwareEmu.h"
#include "dspemu/ModuleIdentity.h"
#include "dspemu/ObjectListSource.h"
#include "dspemu/ScenarioOptions.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int)
{
    g_stop = 1;
}

const char* const kHelp =
    "Usage: dspemu [options]\n"
    "Emulates one or more DSP devices that speak the device protocol over TCP.\n"
    "Devices listen on loopback addresses (127.0.0.0/8) only.\n"
    "\n"
    "  --device ADDR[:PORT][/TYPE]\n"
    "                         emulate a device on ADDR (repeatable; default 127.0.0.1); with --data or\n"
    "                         --objects, /TYPE gives this device's type (else --type); devices of one\n"
    "                         type get consecutive serial numbers and MAC addresses\n"
    "  --port N               port of devices given without one (default 2101; 0 = any free port)\n"
    "  --objects FILE         load the devices' objects from this object-list file (plain, not enciphered)\n"
    "                         instead of the small built-in table\n"
    "  --type N               the device type whose list --objects or --data loads (default with --objects:\n"
    "                         the file's first list): 99, 106, 112, 114, 118, 120, 121, 125, 126\n"
    "  --data DIR             the installation folder: load the list of --type from DIR/Veltano_NoDante.xml\n"
    "  --live-ms N            with --objects or --data: every N ms the device changes its meters, temperatures\n"
    "                         and voltages within their limits (default 200; 0 keeps them still)\n"
    "  --live-push on|off     send the changed live values to the connected clients unasked after every\n"
    "                         change (default on), so meters move faster than the program polls them\n"
    "  --record FILE          append every received entry to FILE, one line each:\n"
    "                         time since start, frame number, connection, head, class, object, payload\n"
    "  --store-answer MODE    answer to the store commands (5,12) and (5,13): ack (default), error, silence\n"
    "  --store-answer MODE@K  only the K-th store command (from 1) gets MODE; every other store is acknowledged\n"
    "  --delay MS             send every answer MS milliseconds after its request arrived\n"
    "  --garbage HEX          write these bytes before every answer frame (e.g. 00DA13)\n"
    "  --bad-checksums        send answer frames with wrong checksums\n"
    "  --one-byte-writes      write every byte of the answers on its own\n"
    "  --several-frames       one frame per answer entry, all answers to a request in one write\n"
    "  --silent               read and record everything, answer nothing, keep TCP open\n"
    "  --refuse               refuse every connection (nothing listens on the device's port)\n"
    "  --accept-delay MS      serve a new connection only MS milliseconds after it was accepted\n"
    "  --error-on CLS,OBJ     answer reads of this object with an error (code 2); repeatable\n"
    "  --hold CLS,OBJ=MS      hold the answers to a request frame that reads this object back MS ms\n"
    "  --fw-ack-delay MS      acknowledge firmware header, page and finish writes after MS milliseconds\n"
    "  --fw-erase-delay MS    acknowledge the firmware erase after MS milliseconds\n"
    "  --chain-link ADDR=OWN,UP[,silent|,late:MS]\n"
    "                         the device on ADDR keeps its place in a chain of modules: a token written to\n"
    "                         (7,22) shows in (7,23) as [token, OWN, UP, 0, 0, 0]; silent: never echoes;\n"
    "                         late: echoes MS milliseconds after the write (repeatable, one per device)\n"
    "  --module-identity      a fresh module for the configuration tool: mode word -1 until the\n"
    "                         personalisation writes (2,1), (2,2), (2,3) arrive; they become (1,5), (1,3), (1,6)\n"
    "  --udp-dialect D        UDP discovery: answer the requests of dialect D, '#' (default) or '*', on that\n"
    "                         dialect's port (from the device's manufacturer id (1,5)), by broadcast on\n"
    "                         127.255.255.255 from the device's own address\n"
    "  --udp-report KIND      the device report sent: *DEVINFO, #DEVINFO (default), #DEVINF2, #DEVINF3\n"
    "                         (key, type text and manufacturer id from the device's (6,6), (9,7), (1,5))\n"
    "  --udp-state N          module state number in the reports: 0 Single (default), 1..99 Leader,\n"
    "                         100 or more Follower\n"
    "  --udp-port N           discovery port instead of the dialect's\n"
    "  --ignore-changeip      ignore the address change commands (\"#CHANGEIP=...\"); without it a device\n"
    "                         moves to the new address when it lies in 127.0.0.0/8\n"
    "  --help                 show this text\n"
    "\n"
    "Reads of known objects are answered with their value, reads of class 0 and of unknown\n"
    "objects with an error entry (code 1), writes are stored. With --objects or --data the device keeps\n"
    "numbered preset and speaker libraries: (5,10) loads a preset, (5,14+c) a speaker, (5,12) and (5,13)\n"
    "store into a slot. Runs until interrupted.\n";

bool ParseHex(const std::string& text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 2)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        std::string two = text.substr(i, 2);
        long v = std::strtol(two.c_str(), &end, 16);
        if (*end)
            return false;
        out.push_back(std::uint8_t(v));
    }
    return true;
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "dspemu: %s (see --help)\n", why.c_str());
    return 2;
}

// A connection scenario option at argv[i] (its value taken); the error in error.
int ScenarioOption(int argc, char** argv, int& i, dspemu::ConnectionScenario& s, std::string& error)
{
    const std::string option = argv[i];
    std::string value;
    const bool hasValue = dspemu::ScenarioOptionHasValue(option) && i + 1 < argc;
    if (hasValue)
        value = argv[i + 1];
    const int r = dspemu::ParseScenarioOption(option, hasValue ? &value : nullptr, s, error);
    if (r > 0 && hasValue)
        ++i;
    return r;
}

// A --chain-link option: its device's link, kept by address. False with the reason in error.
bool AddChainLinkOption(const std::string& text, std::map<std::string, dspemu::ChainLink>& links, std::string& error)
{
    std::string address;
    dspemu::ChainLink link;
    if (!dspemu::ParseChainLinkOption(text, address, link, error))
        return false;
    links[address] = link;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> devices;
    int port = 2101;
    std::string record;
    std::string objects;
    bool moduleIdentity = false;
    std::string dataDir;
    int deviceType = -1;
    int liveMs = dspemu::kLivePeriodMs;
    bool livePush = dspemu::kLivePush;
    dspemu::Faults faults;
    dspemu::ConnectionScenario scenario;
    dspemu::StoreAnswer store = dspemu::StoreAnswer::Ack;
    int storeAt = 0; // 0: every store alike
    dspemu::FirmwareEmu::Delays fwDelays;
    dspemu::UdpDiscoveryConfig udp;
    bool ignoreChangeIp = false;
    std::map<std::string, dspemu::ChainLink> chainLinks;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--device" && value(v)) {
            devices.push_back(v);
        } else if (a == "--port" && value(v)) {
            port = std::atoi(v.c_str());
        } else if (a == "--chain-link" && value(v)) {
            if (std::string why; !AddChainLinkOption(v, chainLinks, why))
                return Fail(why);
        } else if (a == "--module-identity") {
            moduleIdentity = true;
        } else if (a == "--objects" && value(v)) {
            objects = v;
        } else if (a == "--data" && value(v)) {
            dataDir = v;
        } else if (a == "--live-ms" && value(v)) {
            liveMs = std::max(0, std::atoi(v.c_str()));
        } else if (a == "--live-push" && value(v)) {
            if (v != "on" && v != "off")
                return Fail("--live-push takes on or off: " + v);
            livePush = v == "on";
        } else if (a == "--type" && value(v)) {
            deviceType = std::atoi(v.c_str());
        } else if (a == "--record" && value(v)) {
            record = v;
        } else if (a == "--store-answer" && value(v)) {
            // MODE@K: only the K-th store.
            if (const auto at = v.find('@'); at != std::string::npos) {
                storeAt = std::atoi(v.c_str() + at + 1);
                if (storeAt < 1)
                    return Fail("store answer position must be 1 or more: " + v);
                v.resize(at);
            } else {
                storeAt = 0;
            }
            if (v == "ack")
                store = dspemu::StoreAnswer::Ack;
            else if (v == "error")
                store = dspemu::StoreAnswer::Error;
            else if (v == "silence")
                store = dspemu::StoreAnswer::Silence;
            else
                return Fail("unknown store answer " + v);
        } else if (a == "--delay" && value(v)) {
            faults.delayMs = std::max(0, std::atoi(v.c_str()));
        } else if (a == "--garbage" && value(v)) {
            if (!ParseHex(v, faults.garbage))
                return Fail("not hex: " + v);
        } else if (a == "--bad-checksums") {
            faults.badChecksums = true;
        } else if (a == "--one-byte-writes") {
            faults.oneByteWrites = true;
        } else if (a == "--several-frames") {
            faults.severalFramesPerWrite = true;
        } else if (a == "--fw-ack-delay" && value(v)) {
            fwDelays.headerMs = fwDelays.pageMs = fwDelays.commitMs = std::max(0, std::atoi(v.c_str()));
        } else if (a == "--fw-erase-delay" && value(v)) {
            fwDelays.eraseMs = std::max(0, std::atoi(v.c_str()));
        } else if (a == "--udp-dialect" && value(v)) {
            if (v != "#" && v != "*")
                return Fail("unknown UDP dialect " + v);
            udp.dialect = v == "#" ? 1 : 2;
        } else if (a == "--udp-report" && value(v)) {
            if (!dspemu::DiscoveryResponder::IsReportKind(v))
                return Fail("unknown UDP report " + v);
            udp.report = v;
        } else if (a == "--udp-state" && value(v)) {
            udp.state = std::atoi(v.c_str());
        } else if (a == "--udp-port" && value(v)) {
            udp.port = std::max(0, std::atoi(v.c_str()));
        } else if (int taken = ScenarioOption(argc, argv, i, scenario, v); taken != 0) {
            if (taken < 0)
                return Fail(v);
        } else if (a == "--ignore-changeip") {
            ignoreChangeIp = true;
        } else if (a == "--silent") {
            faults.silent = true;
        } else {
            return Fail("unknown or incomplete option " + a);
        }
    }
    if (devices.empty())
        devices.push_back("127.0.0.1");

    if (!objects.empty() && !dataDir.empty())
        return Fail("--objects and --data exclude each other");
    const bool fromList = !objects.empty() || !dataDir.empty();
    // Each device's type: its own "/TYPE" or --type. Lists are read once per type.
    std::map<int, dspemu::DeviceTypeData> types;
    auto typeOf = [&](int t, std::string& error) -> const dspemu::DeviceTypeData* {
        auto it = types.find(t);
        if (it != types.end())
            return &it->second;
        dspemu::DeviceTypeData data;
        if (objects.empty() && t < 0) {
            error = "--data needs --type or a device type after the address (ADDR[:PORT]/TYPE)";
            return nullptr;
        }
        const bool ok = objects.empty() ? dspemu::LoadDeviceType(dataDir, t, data, error)
                                        : dspemu::LoadDeviceTypeFile(objects, t, data, error);
        if (!ok)
            return nullptr;
        std::printf("dspemu: %zu objects of %s (type %d), %zu of them live\n", data.objects.size(), data.name.c_str(),
                    data.type, data.live.size());
        return &types.emplace(t, std::move(data)).first->second;
    };
    std::map<int, int> ofType; // devices of a type so far: their serial numbers differ
    dspemu::LiveValueTicker live;

    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    std::vector<std::unique_ptr<dspemu::FirmwareEmu>> loaders;
    for (const std::string& d : devices) {
        std::string addr = d;
        int p = port;
        int t = deviceType;
        if (auto slash = addr.find('/'); slash != std::string::npos) {
            if (!fromList)
                return Fail("a device type needs --data or --objects: " + d);
            t = std::atoi(addr.c_str() + slash + 1);
            addr.resize(slash);
        }
        if (auto colon = addr.find(':'); colon != std::string::npos) {
            p = std::atoi(addr.c_str() + colon + 1);
            addr.resize(colon);
        }
        dspemu::EmuDevice* dev = emu.AddDevice(addr, p);
        if (!dev)
            return Fail(emu.Error());
        if (fromList) {
            std::string error;
            const dspemu::DeviceTypeData* type = typeOf(t, error);
            if (!type)
                return Fail(error);
            dspemu::MakeDeviceOfType(*dev, *type, ofType[type->type]++, &live);
        }
        dev->SetFaults(faults);
        dev->SetScenario(scenario);
        loaders.push_back(std::make_unique<dspemu::FirmwareEmu>(*dev));
        loaders.back()->SetDelays(fwDelays);
        if (moduleIdentity)
            dspemu::AddModuleIdentity(*dev);
        if (auto link = chainLinks.find(addr); link != chainLinks.end())
            dspemu::AddChainLink(*dev, link->second);
        if (storeAt > 0)
            dev->SetStoreAnswerAt(storeAt, store);
        else
            dev->SetStoreAnswer(store);
        // The program reads no in-memory record; the file gets every entry.
        dev->Record().SetWindow(256);
        if (!record.empty() && !dev->Record().SetFile(record))
            return Fail("cannot write " + record);
        std::printf("dspemu: device on %s:%d\n", dev->Address().c_str(), dev->Port());
        const bool discovered = responder.Add(*dev, udp);
        if (discovered)
            responder.SetIgnoreChangeIp(*dev, ignoreChangeIp);
        if (discovered)
            std::printf("dspemu: UDP discovery on port %d as %s\n", responder.PortOf(*dev),
                        responder.ReportOf(*dev).c_str());
        else
            std::printf("dspemu: no UDP discovery for %s: %s\n", dev->Address().c_str(), responder.Error().c_str());
    }
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!emu.Start())
        return Fail("cannot start");
    responder.WhenAddressChanged = [&emu](dspemu::EmuDevice& dev, const std::string& to) {
        const bool moved = emu.MoveListener(dev, to);
        std::printf("dspemu: device on port %d moved to %s%s\n", dev.Port(), to.c_str(),
                    moved ? "" : " (its TCP listener could not move)");
        std::fflush(stdout);
    };
    responder.Start();
    live.SetPush(livePush);
    if (fromList && liveMs > 0)
        live.Start(liveMs);
    while (!g_stop)
        pause();
    live.Stop();
    responder.Stop();
    emu.Stop();
    loaders.clear();
    return 0;
}
