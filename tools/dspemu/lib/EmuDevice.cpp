#include "dspemu/EmuDevice.h"

#include "dspemu/Emulator.h"
#include "foundation/ASPFrameParser.h"
#include "foundation/ASPPacket.h"
#include "foundation/DspDevice.h"

#include <algorithm>
#include <thread>

namespace dspemu {

namespace {

// Collects answer entries into frames, starting a new frame when one is full.
struct AnswerFrames {
    bool framePerEntry;
    ASPFrameWriter w;
    std::vector<std::vector<std::uint8_t>> frames;

    void Add(int head, int cls, int obj, const std::uint8_t* data, int n)
    {
        if (!w.Fits(n))
            frames.push_back(w.Finish());
        w.Add(head, cls, obj, data, n);
        if (framePerEntry)
            frames.push_back(w.Finish());
    }
    void Error(int cls, int obj, std::int32_t code)
    {
        std::uint8_t b[4];
        ASPPutU32(b, std::uint32_t(code));
        Add(ASP_CMD_ERROR | ASP_TYPE_INT, cls, obj, b, 4);
    }
    std::vector<std::vector<std::uint8_t>> Take()
    {
        if (!w.Empty())
            frames.push_back(w.Finish());
        return std::move(frames);
    }
};

} // namespace

EmuDevice::EmuDevice(Emulator& owner, std::string address, int port)
    : owner_(owner), address_(std::move(address)), port_(port)
{
}

void EmuDevice::SetFaults(const Faults& f)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        faults_ = f;
    }
    // Answers released from a hold leave now, not at the loop's next turn.
    owner_.Wake();
}

Faults EmuDevice::GetFaults() const
{
    std::lock_guard<std::mutex> g(lock_);
    return faults_;
}

void EmuDevice::SetStoreAnswer(StoreAnswer answer, std::int32_t errorCode, int delayMs)
{
    std::lock_guard<std::mutex> g(lock_);
    storeAnswer_ = answer;
    storeError_ = errorCode;
    storeDelayMs_ = std::max(delayMs, 0);
    storeAnswerAt_ = 0;
    storeCount_ = 0;
}

// ---- One store answered otherwise

void EmuDevice::SetStoreAnswerAt(int k, StoreAnswer answer, std::int32_t errorCode, int delayMs)
{
    std::lock_guard<std::mutex> g(lock_);
    storeAnswer_ = answer;
    storeError_ = errorCode;
    storeDelayMs_ = std::max(delayMs, 0);
    storeAnswerAt_ = std::max(k, 1);
    storeCount_ = 0;
}

int EmuDevice::StoreCount() const
{
    std::lock_guard<std::mutex> g(lock_);
    return storeCount_;
}

EmuDevice::StoreReply EmuDevice::NextStoreReply(const StoreReply& asSet, int at)
{
    int n = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        n = ++storeCount_;
    }
    if (at > 0 && n != at)
        return {StoreAnswer::Ack, ERR_STORE, 0};
    return asSet;
}

// ---- end one store answered otherwise

void EmuDevice::SetScenario(const ConnectionScenario& s)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        scenario_ = s;
        scenario_.acceptDelayMs = std::max(s.acceptDelayMs, 0);
        scenario_.holdMs = std::max(s.holdMs, 0);
    }
    owner_.SetListening(*this, !s.refuse);
}

ConnectionScenario EmuDevice::GetScenario() const
{
    std::lock_guard<std::mutex> g(lock_);
    return scenario_;
}

bool EmuDevice::ScenarioError(const ConnectionScenario& s, int cls, int obj) const
{
    return std::find(s.errorOn.begin(), s.errorOn.end(), std::make_pair(cls, obj)) != s.errorOn.end();
}

int EmuDevice::ScenarioHold(const ConnectionScenario& s, int cls, int obj) const
{
    return s.holdCls == cls && s.holdObj == obj ? s.holdMs : 0;
}

LibrarySlots& EmuDevice::EnableLibrary(LibraryLayout layout)
{
    std::lock_guard<std::mutex> g(lock_);
    library_ = std::make_unique<LibrarySlots>(objects_, std::move(layout));
    return *library_;
}

LibrarySlots* EmuDevice::Library()
{
    std::lock_guard<std::mutex> g(lock_);
    return library_.get();
}

void EmuDevice::SetWriteHook(WriteHook hook)
{
    std::lock_guard<std::recursive_mutex> running(hookRun_);
    std::lock_guard<std::mutex> g(lock_);
    writeHook_ = std::move(hook);
}

EmuDevice::WriteHook EmuDevice::GetWriteHook() const
{
    std::lock_guard<std::mutex> g(lock_);
    return writeHook_;
}

void EmuDevice::Queue(std::function<void()> action)
{
    owner_.Post(std::move(action));
}

void EmuDevice::Push(int cls, int obj)
{
    Queue([this, cls, obj] {
        auto v = objects_.Get(cls, obj);
        if (!v || int(v->bytes.size()) > ASP_MAX_PAYLOAD)
            return;
        ASPFrameWriter w;
        w.Add(ASP_CMD_VALUE | v->type, cls, obj, v->bytes.data(), int(v->bytes.size()));
        owner_.SendToAll(*this, w.Finish(), true);
    });
}

void EmuDevice::PushMany(std::vector<std::pair<int, int>> keys)
{
    Queue([this, keys = std::move(keys)] {
        ASPFrameWriter w;
        for (const auto& [cls, obj] : keys) {
            auto v = objects_.Get(cls, obj);
            if (!v || int(v->bytes.size()) > ASP_MAX_PAYLOAD)
                continue;
            const int length = int(v->bytes.size());
            if (!w.Fits(length))
                owner_.SendToAll(*this, w.Finish(), true);
            w.Add(ASP_CMD_VALUE | v->type, cls, obj, v->bytes.data(), length);
        }
        if (!w.Empty())
            owner_.SendToAll(*this, w.Finish(), true);
    });
}

void EmuDevice::SendEmptyEntry()
{
    Queue([this] {
        ASPFrameWriter w;
        w.Add(ASP_CMD_VALUE | ASP_TYPE_INT, 0, 0);
        owner_.SendToAll(*this, w.Finish(), true);
    });
}

void EmuDevice::SendRaw(std::vector<std::uint8_t> bytes)
{
    Queue([this, b = std::move(bytes)]() mutable { owner_.SendToAll(*this, std::move(b), false); });
}

void EmuDevice::ResetConnections()
{
    Queue([this] { owner_.CloseAll(*this, true); });
}

void EmuDevice::CloseConnections()
{
    Queue([this] { owner_.CloseAll(*this, false); });
}

void EmuDevice::At(std::chrono::steady_clock::time_point when, std::function<void()> action)
{
    owner_.PostAt(when, std::move(action));
}

bool EmuDevice::WaitForConnections(int n, int timeoutMs) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (connections_.load() != n) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::vector<std::uint8_t>> EmuDevice::Answer(const std::uint8_t* frame, int length, int connection,
                                                         int* holdMs)
{
    Faults f;
    StoreReply storeAsSet;
    int storeAt;
    LibrarySlots* library;
    std::uint64_t frameNo;
    WriteHook hook;
    ConnectionScenario scenario;
    {
        std::lock_guard<std::mutex> g(lock_);
        scenario = scenario_;
        f = faults_;
        storeAsSet = {storeAnswer_, storeError_, storeDelayMs_};
        storeAt = storeAnswerAt_;
        library = library_.get();
        hook = writeHook_;
        frameNo = ++frames_;
    }
    const auto now = std::chrono::steady_clock::now();
    AnswerFrames out{f.severalFramesPerWrite, {}, {}};
    ASPFrameParser::ForEachEntry(frame, length, [&](const ASPPacket& e) {
        const int cls = e.GetClass(), obj = e.GetObject();
        switch (e.GetCommand()) {
        case ASP_CMD_READ: {
            auto v = cls == DspDevice::FENCE_CLASS ? std::nullopt : objects_.Get(cls, obj);
            if (holdMs)
                *holdMs = std::max(*holdMs, ScenarioHold(scenario, cls, obj));
            if (ScenarioError(scenario, cls, obj))
                out.Error(cls, obj, ERR_SCENARIO);
            else if (!v)
                out.Error(cls, obj, ERR_NO_OBJECT);
            else if (int(v->bytes.size()) > ASP_MAX_PAYLOAD)
                out.Error(cls, obj, ERR_TOO_LARGE);
            else
                out.Add(ASP_CMD_VALUE | v->type, cls, obj, v->bytes.data(), int(v->bytes.size()));
            break;
        }
        case ASP_CMD_WRITE:
            if (hook) {
                // The hook in force now, not the one the frame began with:
                // its owner may have replaced it and gone meanwhile.
                std::lock_guard<std::recursive_mutex> running(hookRun_);
                WriteHook current;
                {
                    std::lock_guard<std::mutex> g(lock_);
                    current = writeHook_;
                }
                if (current && current(cls, obj, e.GetData(), e.GetLength()))
                    break;
            }
        {
            const bool isStore = DspDevice::IsStoreCommand(cls, obj);
            const StoreReply reply = isStore ? NextStoreReply(storeAsSet, storeAt) : StoreReply{StoreAnswer::Ack, ERR_STORE, 0};
            const StoreAnswer store = reply.answer;
            // A refused store keeps the slot as it was.
            const bool refuse = isStore && store == StoreAnswer::Error;
            objects_.Write(cls, obj, e.GetData(), std::size_t(e.GetLength()));
            LibrarySlots::Effect effect;
            if (library && !refuse)
                effect = library->AfterWrite(cls, obj);
            for (const ObjectRef& r : effect.send) {
                auto v = objects_.Get(r.cls, r.obj);
                if (v && int(v->bytes.size()) <= ASP_MAX_PAYLOAD)
                    out.Add(ASP_CMD_VALUE | v->type, r.cls, r.obj, v->bytes.data(), int(v->bytes.size()));
            }
            // After the answers due now, on every connection.
            for (const ObjectRef& r : effect.push)
                Push(r.cls, r.obj);
            if (isStore) {
                if (store == StoreAnswer::Ack && effect.stored)
                    out.Add(ASP_CMD_ACK | ASP_TYPE_INT, cls, obj, nullptr, 0);
                else if (store == StoreAnswer::Ack)
                    out.Error(cls, obj, ERR_NO_SLOT);
                else if (store == StoreAnswer::Error)
                    out.Error(cls, obj, reply.error);
                if (holdMs && store != StoreAnswer::Silence)
                    *holdMs = std::max(*holdMs, reply.delayMs);
            }
            break;
        }
        default:
            // Values, acknowledgements and errors sent to a device need no answer.
            break;
        }
        // Recorded once applied: whoever sees a write in the record finds it
        // in the objects too.
        record_.Add({now, frameNo, connection, e.GetHead(), cls, obj,
                     std::vector<std::uint8_t>(e.GetData(), e.GetData() + e.GetLength())});
    });
    if (f.silent)
        return {};
    return out.Take();
}

// ---- Firmware update sessions -----------------------------------------------

void EmuDevice::SetUpdateSession(bool on)
{
    // Any thread: only a change is counted, once.
    if (updateSession_.exchange(on) != on)
        owner_.CountUpdateSession(on ? 1 : -1);
}

} // namespace dspemu
