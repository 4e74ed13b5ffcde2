#pragma once
// What the configuration tool's window does with its module, without the
// toolkit: opening and closing the link, reading the identity, taking the
// transport's events on the GUI thread and writing identity values.
//
// The transport calls OnEvent on its I/O thread; the session only posts one
// MsgCallback to the GUI thread (PostToGui), which drains every queued event.
// Everything else runs on the GUI thread.

#include "cfgtool/ConEvent.h"
#include "cfgtool/ConReceiver.h"
#include "cfgtool/ModuleIdentity.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class ModuleSession : public Connection_Main {
public:
    // Largest payload the window takes from the queue.
    static constexpr int kMaxEventPayload = 4000;
    // Pauses after identity writes: the module stores what it was sent before
    // it takes the next command.
    static constexpr int kModePauseMs = 1;
    static constexpr int kSerialPauseMs = 100;
    static constexpr int kOemPauseMs = 100;
    static constexpr int kNamePauseMs = 1000;

    explicit ModuleSession(ConBase& base);
    ~ModuleSession() override;

    enum ConnectResult { CONNECT_OPENED, CONNECT_CLOSED, CONNECT_FAILED, CONNECT_PENDING };
    // Closes the held link, or opens one and requests the identity. On the GUI
    // thread the connect runs on its own thread (CONNECT_PENDING): the window
    // keeps painting while an address that never answers is tried, and the
    // identity is requested when the connected event arrives. A press while a
    // connect is pending changes nothing.
    ConnectResult OnConnect(const std::string& address, int port);
    // A connect started on the GUI thread has not finished yet.
    bool Connecting() const { return connecting_ != 0; }
    void RequestDeviceInfo();

    // Any thread: hands the events over to the GUI thread.
    void OnEvent(int device) override { OnDeviceEvent(device); }
    void OnDeviceEvent(int device);
    // GUI thread: handles every queued event.
    void MsgCallback();

    // Identity commands; each returns whether its writes were queued.
    bool OnInitDsp(const ModeFields& fields);
    bool OnInitSerial(int dspSerial);
    bool OnSetOem(int oemKey);
    bool OnSetOemDeviceName(const std::string& name);
    // One int32 word to (class, object) of the open link; the transport's result.
    int SendValues(int cls, int obj, std::int32_t value);

    // A link is held (button "Close").
    bool LinkOpen() const;
    int Device() const { return device_; }
    // The module answered (1,2): online.
    bool Connected() const { return connected_ != 0; }
    bool Busy() const { return busy_; }

    // Last reported identity; Has() tells whether the module reported it since the link opened.
    enum Field { F_SERIAL = 1, F_KENNUNG = 2, F_MODE = 4, F_VERSION = 8, F_DATE = 16 };
    bool Has(Field f) const { return (received_ & f) != 0; }
    int Identifier() const { return identifier_; }
    int Serial() const { return serial_; }
    int ModeWord() const { return mode_; }
    int HardwareVersion() const { return hardware_; }
    int SoftwareVersion() const { return software_; }
    int VersionWord() const { return version_; }
    int DateWord() const { return date_; }
    // (9,2), (9,7), (9,8), (9,9)
    const std::string& Name(int i) const { return names_[i]; }

    // Called on the GUI thread after the state shown by the window changed.
    std::function<void()> WhenChanged;
    // Status-bar text and how long it stays.
    std::function<void(const std::string& text, int ms)> WhenStatus;

private:
    void Handle(const ConEvent& ev);
    void HandleInt(const ConEvent& ev);
    void ResetIdentity();
    void Status(const std::string& text);
    bool Ready(const char* who);
    void Pause(int ms);

    int device_ = 0;
    int connected_ = 0;
    int connecting_ = 0; // id of the link being opened on its own thread
    int identifier_ = 0;
    int hardware_ = 0;
    int software_ = 0;
    int version_ = 0;
    int date_ = 0;
    int serial_ = 0;
    int mode_ = -1;
    int received_ = 0;
    std::string names_[4];
    bool busy_ = false;
    std::atomic<bool> posted_{false};
    // Posted callbacks hold this weakly: one that runs after the session is gone does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
