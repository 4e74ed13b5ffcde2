#pragma once
// The handler of the DSP amplifier modules with two inputs and four outputs
// (device types 112, 114, 118 and 126; type 114 also keeps speaker presets).
//
// It walks the device's connection states, polls its live values, decides
// which model changes go to the device (the write filter), turns received
// values into the internal objects the screens show, links the two inputs,
// keeps the preset numbers and names, resets DSP blocks, uploads the
// program's values and takes over virtual devices in a merge.
//
// The four-input modules (CVorn44DeviceHandler) are the same device with more
// inputs; they derive from this class and change only what the input count,
// the second input link and their receive rules make different.
//
// Threads: the state sequences, the tick and the user's changes run on the
// GUI thread; the receive callbacks, the write filter of received changes and
// CDS_ANSWERSCOMPLETE (raised by the connect fence's answer) on transport
// threads; a merge on its caller's thread.

#include "devices/CDeviceHandler.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CVorn24DeviceHandler : public CDeviceHandler {
public:
    CVorn24DeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main);
    ~CVorn24DeviceHandler() override;

    // --- connection states and tick ------------------------------------
    int ChangeDeviceState(int state, int arg) override;
    // The slow poll (levels and states) every 10 s, the fast one (meters)
    // every second; the fast one also ends the identification signal.
    const std::vector<LivePoll>& LivePolls() const override;
    void OnLivePoll(size_t i) override;
    const char* ClassName() const override { return "CVorn24DeviceHandler"; }

    // --- reactions to changes ------------------------------------------------
    void DeviceObjectCallback(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void TextObjectCallback(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;

    // --- receive callbacks -------------------------------------------------
    void OnReadI32(int cls, int obj, const std::vector<int>& values) override;
    void OnReadFloat(int cls, int obj, const std::vector<float>& values) override;
    void OnReadChar(int cls, int obj, const std::vector<char>& bytes) override;
    void OnError(int cls, int obj, int code) override;
    void OnAck(int cls, int obj) override;

    // --- channel names, presets and names ------------------------------
    void RefreshChannelNames(int full) override;
    int GetPresetCount() const override { return presetCount_.load(); }
    int GetSpeakerCount() const override { return speakerCount_.load(); }
    int LoadPreset(int n) override;
    void ObjectCallback(int n) override;
    void UpdatePresetName(int n) override;
    int Rename(int n) override;
    int WriteLibraryName(int channel, int n, const std::string& name) override;
    std::map<int, std::string> GetLibraryEntryLabel() const;
    std::map<int, std::string> GetLibraryEntryName() const override;

    // --- blocks, upload, merge, system element -------------------------
    void RefreshPage(int kind, int channel) override { ResetBlock(kind, channel); }
    // The resets of RefreshPage: 0, or -1 for a kind without a block.
    int ResetBlock(int kind, int channel);
    void UploadData();
    int UploadData(int unused);
    int MergeDevice(int sourceDevId) override;
    std::string ExportSystem() override;
    int ParseSystemXML(const pugi::xml_node& device) override;

    // --- smaller operations ------------------------------------------------
    void SetMuteAll(bool on) override;
    std::vector<uint32_t> GetMuteKeys() const override;
    int SetDeviceMode(int v) override;
    int GetModeRecord(ModeRecord& out) override;
    std::vector<HandlerMenuEntry> ShowSpeakerExportMenu() override;

    // The next poll of each kind comes when its countdown reaches 0.
    int GetSlowCountdown() const { return GetPollCountdown(SLOW_POLL); }
    int GetFastCountdown() const { return GetPollCountdown(FAST_POLL); }
    int GetInputDelayCount() const { return inputDelayCount_.load(); }
    int GetLibrarySpeakerCount() const { return libSpeakerCount_; }
    int GetActivePresetNumber() const;

    // Poll periods in ticks of 100 ms.
    static constexpr int SLOW_PERIOD = 100;
    static constexpr int FAST_PERIOD = 10;
    enum : size_t { SLOW_POLL = 0, FAST_POLL = 1 };

protected:
    // For the four-input modules: the same handler with `inputs` input channels.
    CVorn24DeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main, int inputs);

    int InputChannels() const { return inputs_; }

    // The link switches in force for a change: both 0 for changes a handler
    // or the device made (DF_STORE_ONLY or DF_NO_LINK).
    struct LinkState {
        int first = 0;
        int second = 0;
    };
    virtual LinkState ReadLinks(uint32_t devId, uint32_t flags) const;
    // Mirrors a change to the linked input when a link is on.
    virtual void MirrorInputLink(const LinkState& links, ObjectT<int>& object, uint32_t flags);
    // Copies a change of one input to its partner: classes a and b (sid 10 to
    // 29), and inputs c and d (sid a multiple of 10). True when the change
    // belonged to one of these classes (copied or not).
    bool MirrorPair(int a, int b, int c, int d, ObjectT<int>& object);
    virtual bool IsLimiterClass(int cls) const { return cls == 28 || cls == 25 || cls == 61034; }
    // The values of the module block (48, 100) / (48, 101) into class 61004.
    virtual void StoreModuleValues(const std::vector<int>& values);
    std::string ExportSystemElement(bool withSlots);

    // The mode-word clipboard of the class: copy on one device, paste on
    // another of the same class.
    struct ModeClipboard {
        std::mutex lock;
        int words[4] = {0, 0, 0, 0};
        bool filled = false;
    };
    virtual ModeClipboard& Clipboard() const;

    void Log(int level, const std::string& text) const;
    std::string Dev() const { return std::to_string(GetDevId()); }
    uint32_t DevKey() const { return static_cast<uint32_t>(GetDevId()); }
    int Read(int cls, int obj);
    int Direct(int cls, int obj, int value);
    void ShowOnline(bool on);
    void ShowAddress();
    void RebuildLists();
    void ResetToDefault(int cls, int obj);
    std::string TextOf(int cls, int obj) const;

private:
    void BuildCopyTable();
    int Connected();
    int Reconnected();
    int AnswersComplete();
    void UnpackModeWord(uint32_t devId, int sid, int word);
    void ModeWordCommand(uint32_t devId, int sid, int v);
    void SpeakerTest(const std::vector<int>& values);
    void TextIntoRecord(int sid, const std::vector<char>& bytes);
    void SetPresetText(int k, const std::vector<char>& bytes);
    bool KeepsSpeakers() const { return HasSpeakerSupport(); }
    void ResetSpeakerCountFor(int obj);

    const int inputs_;
    std::atomic<int> presetCount_{24};
    std::atomic<int> speakerCount_{0};
    int libPresetCount_ = 24;
    int libSpeakerCount_ = 0;
    std::atomic<int> inputDelayCount_{5};
    // The active preset and its name: written on the GUI thread and by
    // received preset numbers, read where received names arrive.
    mutable std::mutex presetLock_;
};
