#pragma once
// Test fixture: a module on 127.0.0.1 speaking the module's side of the device
// protocol, written independently of the tool's transport so that tests check
// what actually went over the wire. It answers int32 reads of the objects it
// holds with value entries (unknown objects with an error entry), stores every
// write (bit 7 of the head byte set or not) under its (class, object) and
// acknowledges it, and records every frame and entry it received.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ModulePeer {
public:
    struct Entry {
        int head = 0;
        int cls = 0;
        int obj = 0;
        std::string payload;
        std::int32_t Int(int i) const;
    };

    ModulePeer();
    ~ModulePeer();

    int Port() const { return port_; }

    void SetInts(int cls, int obj, std::vector<std::int32_t> words);
    // A name object: up to 16 bytes in four int32 words, low byte first.
    void SetName(int cls, int obj, const std::string& name);
    // Stored words of an object (after writes), empty when unknown.
    std::vector<std::int32_t> Ints(int cls, int obj) const;
    std::string Bytes(int cls, int obj) const;

    // Silent: records but never answers.
    void SetSilent(bool silent) { silent_ = silent; }
    // Sends raw bytes to the connected tool.
    void Send(const std::string& bytes);
    // Closes the current connection from the module's side.
    void DropClient();

    std::vector<std::string> Frames() const;
    std::vector<Entry> Entries() const;
    int Connections() const { return connections_.load(); }
    int BadFrames() const { return badFrames_.load(); }
    bool ClientConnected() const;

    // Waits (real time, generous) until pred holds.
    bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 5000) const;

    // Frame and entry encoding of the module's side.
    static std::string Frame(const std::string& entries);
    static std::string EntryBytes(int head, int cls, int obj, const std::string& payload);
    static std::string IntsPayload(const std::vector<std::int32_t>& words);

private:
    void Run();
    void Parse();
    void ParseFrames(std::string& answers);
    void Answer(const Entry& e, std::string& out);

    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> badFrames_{0};
    mutable std::mutex lock_;
    std::string inbox_;
    std::string outbox_;
    bool drop_ = false;
    std::vector<std::string> frames_;
    std::vector<Entry> entries_;
    std::map<std::pair<int, int>, std::string> objects_;
    std::thread thread_;
};
