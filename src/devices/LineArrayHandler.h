#pragma once
// What the two line-array handler families share: the preset and name
// operations, the float, text and acknowledgement receivers, the upload of the
// system parameters, the block resets, the merge of a virtual device and the
// error rules. Each family adds its own states, receive rules and write path,
// and computes its arrays with its own beam engine.
//
// The beam engine is used from the GUI thread (user changes) and from
// transport threads (values the device reports that the write path reacts
// to); one lock per handler keeps a computation whole. Results are read out
// under the lock and stored after it, so the stores' notifications never run
// with it held.

#include "beam/CBeamCtrl2.h"
#include "devices/CDeviceHandler.h"
#include "devices/HandlerFlags.h"
#include "devices/LineArrayHost.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class GlcConfiguration;

class LineArrayHandler : public CDeviceHandler {
public:
    // The gain of an element for which the engine delivered no value (element
    // counts below the engine's minimum): unshaded and undelayed.
    static constexpr int NO_RESULT_GAIN = 0;
    static constexpr int NO_RESULT_DELAY = 0;
    // Limits of an element gain in tenths of a dB.
    static constexpr int GAIN_MIN = -1000;
    static constexpr int GAIN_MAX = 150;
    // The most elements the handlers write.
    static constexpr int MAX_ELEMENTS = 64;
    // An output whose element left the array: it keeps no stale steering
    // and plays no more (the loudspeaker is no longer part of the array).
    static constexpr int SILENT_GAIN = GAIN_MIN;
    static constexpr int SILENT_DELAY = 0;
    // The delays' sample rate until the device has reported its own.
    static constexpr int DEFAULT_SAMPLE_RATE = 96000;

    LineArrayHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main, std::string className);

    // The main window's device table; without it no linked unit is found.
    void SetLineArrayHost(LineArrayHost* host) { laHost_ = host; }
    LineArrayHost* GetLineArrayHost() const { return laHost_; }

    int GetPresetCount() const override { return presetCount; }
    int GetSpeakerCount() const override { return speakerCount; }
    int GetInputCount() const override { return 4; }
    int GetInputDelayCount() const { return inputDelayCount.load(); }
    int GetActivePreset() const { return presetAux; }

    void ObjectCallback(int n) override;
    void UpdatePresetName(int n) override;
    int LoadPreset(int n) override;
    int Rename(int n) override;
    void OnReadFloat(int cls, int obj, const std::vector<float>& values) override;
    void OnReadChar(int cls, int obj, const std::vector<char>& bytes) override;
    void OnAck(int cls, int obj) override;
    using CDeviceHandler::SendWrite;
    void SendWrite(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;
    void RefreshPage(int kind, int channel) override;
    int RefreshPageResult(int kind, int channel);
    int MergeDevice(int virtualDevId) override;
    int ParseSystemXML(const pugi::xml_node& device) override;
    std::vector<HandlerMenuEntry> ShowSpeakerExportMenu() override;

    // Sends the active preset, the channel speakers and every system
    // parameter of the device's list, in list order, 1 ms apart.
    void UploadData();
    // The beam engine (results under the handler's beam lock).
    CBeamCtrl2& Beam() { return beam_; }
    std::mutex& BeamLock() { return beamLock_; }

    // The sixteen bytes of a text, zero-padded.
    static std::vector<char> Block16(const std::string& text);
    static int ClampGain(int tenths);
    // The rate the device's delays count their samples at: the rate it
    // reports (10,10), else DEFAULT_SAMPLE_RATE.
    int ElementSampleRate() const;

protected:
    // The copy table of the family: two inputs, `outputs` outputs, the beam
    // block of output ch in class beamClass + ch.
    void BuildCopyTable(int outputs, int beamClass);
    // The common error rules; -1 when the error is ignored, else the count.
    int CountError(int cls, int obj, int code);
    // Output channels whose blocks RefreshPage resets, and whose mutes
    // SetMuteAll clears.
    virtual int BlockOutputCount() const = 0;
    // Whether the output reset also resets the dynamic equaliser.
    virtual bool ResetsDynamicEq() const { return true; }
    void ResetOutputChannel(int ch);
    void ResetLimiter(int ch);
    void ResetDefault(int cls, int obj);
    // The mute sequence of both families: inputs always, outputs when unmuting.
    int MuteAll(int v);
    // The connection's address as the device's (60001,45) text.
    void StoreAddressText();
    void SetOnlineObject(int v);
    // Posts a device removal to the GUI thread.
    void PostRemove(int devId, bool keep);
    // The text of (9, n + 9), up to its first zero byte.
    std::vector<char> PresetNameBytes(int n) const;
    // The output-sum word (34, obj) as the model holds it (a 4-byte text
    // object, first byte lowest), or `otherwise`.
    int HeldOutputSum(int obj, int otherwise) const;
    int MaxRetries() const { return Host() ? Host()->GetMaxRetries() : 3; }
    bool AutomaticReconnect() const { return Host() ? Host()->IsAutomaticReconnect() : true; }
    bool UpdateRunning() const { return Host() && Host()->IsLibraryUpdateRunning(); }
    void ReconnectTick();
    // The error answers of the fences: (0,999) completes the connection,
    // (0,1000) ends a wait; true when the error was one of them. `logName`
    // heads the log line.
    bool OnFenceError(int cls, int obj, const std::string& logName);
    // Sends a user change to the device, less those both families hold
    // back: (22|24, obj < 14), class 20 and the limiter thresholds in dBFS
    // (29, obj % 10 == 0), the last with a log line.
    void SendUserWrite(int cls, int obj, const std::vector<int>& values);
    // Keeps the input-delay count (100,0) and the group memberships of
    // classes 100..103 in step with a changed value.
    void GroupInputObject(uint32_t devId, int cls, int obj, int v, uint32_t flags);
    // With the inputs linked (61003,10), a user change of one input's object
    // goes to its twin on the other input as well (50/51 and 100/101).
    void MirrorLinkedChannel(int cls, int obj, int v, uint32_t flags);
    // Asks the user for the file (proposing `proposedName`) and saves the
    // configuration `build` fills; 0 saved, -1 cancelled or no dialogs, -3
    // the file could not be written (the user was told).
    int SaveGlcFile(const std::string& proposedName, const std::function<void(GlcConfiguration&)>& build);
    // Takes the preset, speaker and input-delay counts the device reported
    // and sizes and numbers the preset and speaker lists by them.
    void FillPresetAndSpeakerLists();
    // The status words (48, obj) other than the element block 100.
    void OnStatusWord(int obj, const std::vector<int>& values);
    // The active preset (5,11) and the preset name words (5,100..107).
    void OnPresetWord(int obj, const std::vector<int>& values);
    // Marks the linked units of the family on reconnect and disconnect.
    virtual void SetLinkedDevice(bool on) = 0;
    // The states both families treat alike (reload, reconnect, disconnect,
    // presets, dirty, online, physical device, push); -1 for any other.
    int CommonDeviceState(int state, int arg);
    // The end of the connect sequence once the family's reads are queued:
    // the upload or full load, the fence read and the retry budget.
    int FinishConnect();
    // The reconnected state up to the family's own additions.
    void Reconnected();
    // A beam's element results and an array's length from its element count
    // are worked out again from what the user set: they are no user edits.
    bool SendsDerivedOfflineEdits() const override { return false; }
    // The answers-complete state up to the family's own additions: the
    // output-sum words of the block outputs, the lists and the address text.
    void AnswersComplete();
    std::string ConText() const { return info_.Con.GetText(); }
    // Whether a beam change with these flags sets the element gains and
    // delays, which land on the outputs the user's faders show: a change the
    // user made, or any change of a planned device (it has no values of its
    // own to keep). A real device's reported or derived values never do, nor
    // does a stored show copied back: it brings its outputs' values itself.
    bool DrivesOutputs(uint32_t flags) const
    {
        if (flags & HandlerFlags::STORED)
            return false;
        return !(flags & HandlerFlags::NOT_USER) || !IsRealDevice();
    }
    std::string Dev() const { return std::to_string(GetDevId()); }

    const std::string className_;
    int presetCount = 24;
    int speakerCount = 0;
    int libraryPresetCount = 24;
    int librarySpeakerCount = 0;
    std::atomic<int> inputDelayCount{5};
    CBeamCtrl2 beam_;
    std::mutex beamLock_;
    LineArrayHost* laHost_ = nullptr;
};
