#include "cfgtool/ModuleSession.h"

#include "cfgtool/ConBase.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"

namespace {

std::string Pair(const ConEvent& ev)
{
    return "(" + std::to_string(ev.cls) + "," + std::to_string(ev.obj) + ")";
}

} // namespace

ModuleSession::ModuleSession(ConBase& base) : Connection_Main(base) {}

ModuleSession::~ModuleSession()
{
    // No notification may reach the members below once they start going.
    Unregister();
    if (device_ != 0) {
        Base().Close(device_);
        Base().Remove(device_);
    }
    if (GetGuiThreadService())
        KillTimeCallback(this);
}

bool ModuleSession::LinkOpen() const
{
    return device_ != 0 && Base().IsOpen(device_);
}

ModuleSession::ConnectResult ModuleSession::OnConnect(const std::string& address, int port)
{
    if (connecting_ != 0)
        return CONNECT_PENDING;
    if (device_ != 0) {
        // The closed event resets the device, the flags and the identity.
        Base().Close(device_);
        return CONNECT_CLOSED;
    }
    if (IsGuiThread()) {
        connecting_ = Base().OpenAsync(address, port);
        return CONNECT_PENDING;
    }
    const int id = Base().Open(address, port);
    if (id == 0)
        return CONNECT_FAILED;
    device_ = id;
    RequestDeviceInfo();
    return CONNECT_OPENED;
}

void ModuleSession::RequestDeviceInfo()
{
    static const std::vector<std::pair<int, int>> pairs = {{1, 2},  {1, 3}, {1, 5}, {1, 6}, {1, 12},
                                                           {1, 13}, {9, 2}, {9, 7}, {9, 8}, {9, 9}};
    Base().RequestAll(device_, pairs);
}

void ModuleSession::OnDeviceEvent(int)
{
    // One pending callback drains every event queued before it runs.
    if (posted_.exchange(true))
        return;
    PostToGui([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock())
            MsgCallback();
    });
}

void ModuleSession::MsgCallback()
{
    posted_ = false;
    bool any = false;
    ConEvent ev;
    for (;;) {
        const int r = Base().GetEvent(ev, kMaxEventPayload);
        if (r < 0)
            break;
        if (r > 0) {
            // Taking it would need a bigger buffer; leaving it would stop the queue.
            LogAt(LOG_WARNING, "KavroConfig::MsgCallback: event of " + std::to_string(r) + " bytes dropped");
            Base().SkipEvent();
            continue;
        }
        Handle(ev);
        any = true;
    }
    if (any && WhenChanged)
        WhenChanged();
}

void ModuleSession::Handle(const ConEvent& ev)
{
    switch (ev.kind) {
    case CE_WRITE:
    case CE_VALUE:
        LogAt(LOG_INFO, "KavroConfig::MsgCallback: MSG Obj" + Pair(ev));
        switch (ev.type) {
        case CT_I8:
            LogAt(LOG_INFO, "KavroConfig::MsgCallback: MSG I8");
            break;
        case CT_I16:
            LogAt(LOG_INFO, "KavroConfig::MsgCallback: MSG I16");
            break;
        case CT_F32:
            LogAt(LOG_INFO, "KavroConfig::MsgCallback: MSG F32");
            break;
        case CT_I32:
            LogAt(LOG_INFO, "KavroConfig::MsgCallback: MSG I32");
            HandleInt(ev);
            break;
        default:
            break;
        }
        break;
    case CE_ACK:
        LogAt(LOG_INFO, "KavroConfig::MsgCallback: WOK Obj" + Pair(ev));
        break;
    case CE_ERROR:
        LogAt(LOG_INFO, "KavroConfig::MsgCallback: Error Obj" + Pair(ev));
        break;
    case CE_CLOSED:
        LogAt(LOG_INFO, "KavroConfig::MsgCallback: CLOSED");
        if (ev.device == connecting_)
            connecting_ = 0; // the connect failed
        if (!Base().IsOpen(ev.device))
            Base().Remove(ev.device);
        if (ev.device == device_) {
            device_ = 0;
            connected_ = 0;
            ResetIdentity();
        }
        break;
    case CE_CONNECTED:
        LogAt(LOG_INFO, "KavroConfig::MsgCallback: CONNECTED");
        if (Base().IsOpen(ev.device))
            device_ = ev.device;
        if (ev.device == connecting_) {
            connecting_ = 0;
            if (device_ == ev.device)
                RequestDeviceInfo();
        }
        break;
    default:
        break;
    }
}

void ModuleSession::HandleInt(const ConEvent& ev)
{
    if (ev.device != device_)
        return; // a late event of a link already given up
    const std::int32_t v = ev.Int(0);
    const int cls = ev.cls, obj = ev.obj;
    if (cls == 1 && obj == 2) {
        connected_ = 1;
    } else if (cls == 1 && obj == 3) {
        serial_ = v;
        received_ |= F_SERIAL;
        LogAt(LOG_INFO, "ZyrComTest::ReceivedSerial: SERIAL=" + std::to_string(v));
    } else if (cls == 1 && obj == 5) {
        identifier_ = v;
        received_ |= F_KENNUNG;
        LogAt(LOG_INFO, "ZyrComTest::ReceivedVersion: Kennung=" + std::to_string(v));
    } else if (cls == 1 && obj == 6) {
        mode_ = v;
        received_ |= F_MODE;
        LogAt(LOG_INFO, "ZyrComTest::CheckDevice: Mode=" + std::to_string(v));
    } else if (cls == 1 && obj == 12) {
        version_ = v;
        hardware_ = static_cast<int>(static_cast<std::uint32_t>(v) >> 16);
        software_ = v & 65535;
        received_ |= F_VERSION;
        LogAt(LOG_INFO, "ZyrComTest::ReceivedVersion: VERSION=" + VersionText(v));
    } else if (cls == 1 && obj == 13) {
        date_ = v;
        received_ |= F_DATE;
        LogAt(LOG_INFO, "KavroConfig::ReceivedDate: DATUM=" + DateText(v));
    } else if (cls == 9 && (obj == 2 || obj == 7 || obj == 8 || obj == 9)) {
        static const char* const lines[] = {
            "ZyrComTest::ReceivedName: NAME=", "ZyrComTest::ReceivedOEMName: NAME=",
            "ZyrComTest::CheckDevice: ReceivedDeviceName=", "ZyrComTest::CheckDevice: ReceivedLibraryName="};
        const int i = obj == 2 ? 0 : obj - 6;
        names_[i] = DecodeName(ev.payload.data(), ev.payload.size());
        LogAt(LOG_INFO, lines[i] + names_[i]);
    }
}

void ModuleSession::ResetIdentity()
{
    identifier_ = hardware_ = software_ = version_ = date_ = serial_ = 0;
    mode_ = -1;
    received_ = 0;
    for (auto& n : names_)
        n.clear();
}

void ModuleSession::Status(const std::string& text)
{
    if (WhenStatus)
        WhenStatus(text, 2000);
}

bool ModuleSession::Ready(const char* who)
{
    if (busy_) {
        LogAt(LOG_NOTE, std::string(who) + ": module still busy with the last command");
        return false;
    }
    if (!LinkOpen() || !connected_) {
        LogAt(LOG_NOTE, std::string(who) + ": no answered link");
        return false;
    }
    return true;
}

void ModuleSession::Pause(int ms)
{
    // The module needs this pause between commands. Waiting it out on the GUI
    // thread would freeze the window; refusing commands until it is over
    // paces the module just as well and keeps the window alive.
    if (!GetGuiThreadService())
        return;
    busy_ = true;
    SetTimeCallback(
        ms,
        [this, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.lock())
                return;
            busy_ = false;
            // What the module now holds shows at once: without a fresh read
            // the window kept the old identity until the next connect.
            if (LinkOpen())
                RequestDeviceInfo();
        },
        this);
}

int ModuleSession::SendValues(int cls, int obj, std::int32_t value)
{
    return Base().WriteInts(device_, cls, obj, 1, &value);
}

bool ModuleSession::OnInitDsp(const ModeFields& fields)
{
    if (!Ready("VORN3Config::OnInitDsp")) {
        Status("No connection");
        return false;
    }
    if (mode_ != -1) {
        Status("Module already initialised");
        return false;
    }
    LogAt(LOG_INFO, "VORN3Config::ComputeModeWord: InChannel=" + std::to_string(fields.nrInput));
    LogAt(LOG_INFO, "VORN3Config::ComputeModeWord: OutChannel=" + std::to_string(fields.nrOutput));
    const std::uint32_t mode = ComputeModeWord(fields);
    LogAt(LOG_INFO, "VORN3Config::ComputeModeWord: Mode=" + HexText(static_cast<int>(mode)));
    LogAt(LOG_INFO, "VORN3Config::OnInitDsp: Mode1=-1 ," + std::to_string(static_cast<std::int32_t>(mode)));
    const std::int32_t words[] = {-1, static_cast<std::int32_t>(mode)};
    if (Base().WriteInts(device_, 2, 3, 2, words) <= 0) {
        Status("Writing the mode word failed");
        return false;
    }
    Pause(kModePauseMs);
    Status("Modul personalisiert");
    return true;
}

bool ModuleSession::OnInitSerial(int dspSerial)
{
    if (!Ready("VORN3Config::OnInitSerial")) {
        Status("No connection");
        return false;
    }
    LogAt(LOG_INFO, "VORN3Config::OnInitSerial: modserial=" + std::to_string(dspSerial));
    if (dspSerial == 0 || dspSerial == -1)
        return false;
    const std::int32_t words[] = {-1, dspSerial};
    const bool ok = Base().WriteInts(device_, 2, 2, 2, words) > 0;
    Pause(kSerialPauseMs);
    return ok;
}

bool ModuleSession::OnSetOem(int oemKey)
{
    if (!Ready("VORN3Config::OnSetOem")) {
        Status("No connection");
        return false;
    }
    LogAt(LOG_INFO, "VORN3Config::OnSetOem: modkennung=" + std::to_string(oemKey));
    if (oemKey == 0 || oemKey == -1)
        return false;
    const bool ok = SendValues(2, 1, oemKey) > 0;
    Pause(kOemPauseMs);
    return ok;
}

bool ModuleSession::OnSetOemDeviceName(const std::string& name)
{
    if (busy_ || !LinkOpen())
        return false;
    std::uint8_t bytes[16] = {};
    const std::string cut = CutName16(name);
    std::copy(cut.begin(), cut.end(), bytes);
    const bool ok = Base().WriteBytes(device_, 9, 7, 16, bytes) > 0 && SendValues(5, 12, 0) > 0;
    Pause(kNamePauseMs);
    return ok;
}
