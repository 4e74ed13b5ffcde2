#pragma once
// A device with preset, setting, speaker and group objects, its handler on a
// scripted link whose far end answers the library store commands as scripted,
// and a program side whose prompts are answered from a script.

#include "HandlerFixture.h"
#include "TestGuiPump.h"
#include "TestDir.h"
#include "devices/HandlerUi.h"
#include "foundation/CryptClass2.h"

#include "model/ObjectXml.h"

#include <deque>
#include <map>
#include <set>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

constexpr uint32_t kMarkDspProc = 0x100;
constexpr uint32_t kMarkSpkLib = 0x400;
constexpr uint32_t kMarkGrouping = 0x2000;

class RecordingProgress : public ProgressSink {
public:
    void Open() override { events.push_back("open"); }
    void Close() override { events.push_back("close"); }
    void SetText(const std::string& t) override { texts.push_back(t); }
    void SetTotal(int t) override { total = t; }
    void SetPos(int p) override { positions.push_back(p); }
    void Step() override {}
    std::vector<std::string> events, texts;
    std::vector<int> positions;
    int total = 0;
};

class ScriptUi : public HandlerUi {
public:
    bool debug = false, manufacturer = false, superDevice = false, editPresets = false, editSpeakers = false;
    std::map<int, CDeviceHandler*> devices;
    std::filesystem::path folder;
    std::deque<std::optional<std::filesystem::path>> answers; // empty queue: cancel
    std::vector<FileDialogSpec> dialogs;
    std::vector<std::string> messages;
    std::vector<std::string> typeDialogs;
    std::vector<std::string> blocks;
    DeviceObjectMap presetLib, speakerLib;
    bool hasPresetLib = false, hasSpeakerLib = false;
    std::shared_ptr<RecordingProgress> sink = std::make_shared<RecordingProgress>();
    ProgressReporter progress{sink};

    bool IsDebugMode() const override { return debug; }
    bool IsManufacturerMode() const override { return manufacturer; }
    bool IsSuperUserDevice(int) const override { return superDevice; }
    bool UserCanEditPresetLibrary() const override { return editPresets; }
    bool UserCanEditSpeakerLibrary() const override { return editSpeakers; }
    bool IsKnownProduct(const std::string&) const override { return knownProduct; }
    bool knownProduct = true;
    CDeviceHandler* FindDevice(int devId) override
    {
        auto it = devices.find(devId);
        return it == devices.end() ? nullptr : it->second;
    }
    std::string GetFileKey() const override { return "KeyOfTheTests01"; }
    std::filesystem::path GetProgramFolder() const override { return folder; }
    std::optional<std::filesystem::path> ChooseFile(const FileDialogSpec& spec) override
    {
        dialogs.push_back(spec);
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowMessage(const std::string&, const std::string& text, const std::string&) override
    {
        messages.push_back(text);
    }
    bool AskYesNo(const std::string&, const std::string& text) override
    {
        questions.push_back(text);
        return answerYes;
    }
    std::vector<std::string> questions;
    bool answerYes = true;
    void OpenDeviceTypeDialog(int devId) override { typeDialogs.push_back(std::to_string(devId)); }
    const DeviceObjectMap* FindDefaultPresetLibrary(const std::string&) const override
    {
        return hasPresetLib ? &presetLib : nullptr;
    }
    const DeviceObjectMap* FindDefaultSpeakerLibrary(const std::string&) const override
    {
        return hasSpeakerLib ? &speakerLib : nullptr;
    }
    int CopyBlockEffects(CDeviceHandler&, int section, const std::vector<int>& effects, int channel) override
    {
        return Block("copy", section, effects, channel);
    }
    int PasteBlockEffects(CDeviceHandler&, int section, const std::vector<int>& effects, int channel) override
    {
        return Block("paste", section, effects, channel);
    }
    const ProgressReporter& Progress() const override { return progress; }

private:
    int Block(const std::string& op, int section, const std::vector<int>& effects, int channel)
    {
        std::string s = op + " " + std::to_string(section) + " [";
        for (int e : effects)
            s += std::to_string(e) + " ";
        blocks.push_back(s + "] " + std::to_string(channel));
        return 0;
    }
};

// The far end answers every library store write as the test says: an
// acknowledgement, an error, or nothing.
class StoreAnsweringProxy : public LinkProxy {
public:
    enum Answer { Ack, Error, Silence };
    StoreAnsweringProxy(ScriptedLink* l, std::atomic<int>& answer) : LinkProxy(l), answer_(answer) {}
    ~StoreAnsweringProxy() override
    {
        for (auto& t : threads_)
            t.join();
    }
    void Bind(Callbacks c) override
    {
        cb_ = c;
        LinkProxy::Bind(std::move(c));
    }
    int WriteInts(int c, int o, const std::vector<int>& v, bool f) override
    {
        const int r = LinkProxy::WriteInts(c, o, v, f);
        if (r == 0 && c == 5 && (o == 12 || o == 13) && answer_ != Silence) {
            const bool ack = answer_ == Ack;
            threads_.emplace_back([this, c, o, ack] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (ack)
                    cb_.ack(c, o);
                else
                    cb_.error(c, o, 5);
            });
        }
        return r;
    }

private:
    std::atomic<int>& answer_;
    Callbacks cb_;
    std::vector<std::thread> threads_;
};

// A family that records store answers as every family does.
class LibFamily : public TestFamily {
public:
    using TestFamily::TestFamily;
    ~LibFamily() override { StopCallbacks(); }
    void OnAck(int cls, int obj) override
    {
        if (cls == 5 && (obj == 12 || obj == 13))
            SetStoreReply(0, -1);
        TestFamily::OnAck(cls, obj);
    }
    void OnError(int cls, int obj, int code) override
    {
        if (cls == 5 && (obj == 12 || obj == 13))
            SetStoreReply(1001, -1);
        TestFamily::OnError(cls, obj, code);
    }
    int GetInputCount() const override { return inputs; }
    int ChangeDeviceState(int state, int arg) override
    {
        if (onState)
            onState(state, arg);
        return TestFamily::ChangeDeviceState(state, arg);
    }
    int inputs = 2;
    std::function<void(int, int)> onState;
};

class FilesTest : public ::testing::Test {
protected:
    static constexpr int DEV = 11;
    static constexpr int TYPE = 20;

    static std::unique_ptr<ObjectT<int>> Obj(int cls, int obj, int value, uint8_t flags, uint32_t marks = 0,
                                             int ch = 0)
    {
        auto o = MakeObject<int>(cls, obj, {value}, flags);
        o->SetFlagWord(o->GetFlagWord() | marks | (static_cast<uint32_t>(ch) << 24));
        o->SetMin(-100000);
        o->SetMax(100000);
        return o;
    }

    static std::unique_ptr<ObjectList> DeviceList()
    {
        constexpr uint8_t RW = OF_READABLE | OF_WRITEABLE | OF_STORABLE;
        auto l = std::make_unique<ObjectList>();
        l->type = TYPE;
        auto add = [&](std::unique_ptr<ObjectT<int>> o) {
            const uint32_t key = o->GetKey();
            l->AddObject(key, std::move(o));
        };
        add(Obj(20, 1, 1, RW | OF_PRESET, kMarkDspProc)); // a preset parameter
        add(Obj(52, 29, 2, RW | OF_PRESET));               // below the group parameters
        add(Obj(52, 30, 3, RW | OF_PRESET));               // a group parameter
        add(Obj(20, 2, 4, RW | OF_PRESET | OF_VIRTUAL));   // never sent
        add(Obj(20, 3, 5, RW));                            // neither preset nor setting
        add(Obj(7, 1, 6, RW | OF_SYSPARAM));               // a device setting
        add(Obj(7, 2, 7, RW | OF_SYSPARAM, kMarkGrouping)); // a grouped setting
        for (int c = 0; c < 4; ++c) {
            auto s = Obj(30, 1 + c, 100 + c, RW, kMarkSpkLib, c);
            s->SetIncSid(1);
            add(std::move(s));
        }
        for (int c = 0; c < 4; ++c)
            add(Obj(5, 14 + c, 0, RW));
        add(Obj(5, 10, 0, RW));
        add(Obj(5, 12, 0, RW));
        add(Obj(5, 13, 0, RW));
        add(Obj(10, 9, 0, RW));
        add(Obj(1, 103, 0, RW));
        for (int n = 0; n <= 12; ++n) {
            auto t = MakeObject<char>(9, 6 + n, std::vector<char>(16, 0), RW);
            const uint32_t key = t->GetKey();
            l->AddObject(key, std::move(t));
        }
        return l;
    }

    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        dir = FreshTestDir("files");
        ui.folder = dir;
        dispatcher.SetObjectList(DEV, DeviceList());
        {
            auto g = dispatcher.Lock();
            dispatcher.templates.Add(TYPE, DeviceList());
        }
        ownedLink = std::make_unique<ScriptedLink>();
        link = ownedLink.get();
        host.makeLink = [this] { return std::make_unique<StoreAnsweringProxy>(link, storeAnswer); };
        info.DevId = DEV;
        info.Type = TYPE;
        info.DevName = "DSP-44";
        info.LibName = "Factory";
        info.LibNumber = 3;
        handler = MakeHandler(info, true);
        ui.devices[DEV] = handler.get();
    }
    void TearDown() override
    {
        handler.reset();
        SetGuiLocalLoop(nullptr);
    }

    std::unique_ptr<LibFamily> MakeHandler(const DeviceInfo& i, bool real)
    {
        auto h = std::make_unique<LibFamily>(i, &dispatcher, &host);
        h->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, !real);
        h->SetDispatcher(&dispatcher);
        h->Subscribe(static_cast<uint32_t>(i.DevId), 0xFFFF, 0xFFFF);
        h->SetUi(&ui);
        return h;
    }

    void Connect()
    {
        link->GoOnline();
        ASSERT_TRUE(link->WaitIdle(5000));
        pump.RunPending();
        link->ClearSent();
    }

    int Value(int cls, int obj, int devId = DEV)
    {
        std::vector<int> v;
        return dispatcher.GetValues<int>(static_cast<uint32_t>(devId), K(cls, obj), v) && !v.empty() ? v[0] : -999;
    }
    void SetValue(int cls, int obj, int value, int devId = DEV)
    {
        const uint32_t key = K(cls, obj);
        dispatcher.SetValue<int>(static_cast<uint32_t>(devId), &key, std::vector<int>{value}, HandlerFlags::NOT_USER,
                                 nullptr);
    }
    static std::string ReadFile(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Which objects of the device a written file holds (its text deciphered as needed).
    std::set<uint32_t> KeysIn(std::string text, bool enciphered)
    {
        if (enciphered) {
            std::string plain;
            EXPECT_EQ(CryptClass2::CryptData(plain, text, ui.GetFileKey()), 0);
            text = plain;
        }
        auto list = DeviceList();
        list->SetDirty(static_cast<uint32_t>(-1), false);
        EXPECT_EQ(ParseObjectList(*list, text, static_cast<uint32_t>(-1), false), 0);
        std::set<uint32_t> keys;
        for (int i = 0; i < list->GetCount(); ++i)
            if ((*list)[i].IsClean())
                keys.insert(list->GetKey(i));
        return keys;
    }
    std::vector<ScriptedLink::Sent> WritesOf(int cls, int obj)
    {
        std::vector<ScriptedLink::Sent> out;
        for (auto& s : link->Writes())
            if (s.cls == cls && s.obj == obj)
                out.push_back(s);
        return out;
    }

    TestGuiPump pump;
    CDispatchBase dispatcher;
    RecordingHost host;
    ScriptUi ui;
    DeviceInfo info;
    std::filesystem::path dir;
    std::atomic<int> storeAnswer{StoreAnsweringProxy::Ack};
    std::unique_ptr<ScriptedLink> ownedLink;
    ScriptedLink* link = nullptr;
    std::unique_ptr<LibFamily> handler;
};
