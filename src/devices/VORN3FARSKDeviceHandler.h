#pragma once
// Handler of the line-array controllers (device types 99 and 106): 2 inputs, 8
// outputs, one or two line arrays whose element delays and shading gains the
// handler computes and spreads over its own outputs and those of up to six
// linked amplifiers.
//
// Chains: a unit with chain position 1 and followers is the leader; its
// followers sit at the addresses after its own with chain positions 2, 3, ...
// The leader forwards the input-side settings to them and sends each element
// result to the unit that drives the element. The table of linked units is
// rebuilt on the GUI thread at every lookup; a unit not found in a pass is
// dropped from it, so nothing is forwarded to, nor removed with, a device that
// is no longer part of the chain. Writes made on transport threads use the
// table as last found.
//
// A forwarded write reaches the other unit's handler through the model, which
// writes it to its own device; it is never forwarded again, so no pair of
// units can pass a write back and forth.

#include "devices/LineArrayHandler.h"

#include <array>
#include <mutex>

class GlcConfiguration;

class VORN3FARSKDeviceHandler : public LineArrayHandler {
public:
    static constexpr int MAX_LINKED = 6;
    static constexpr const char* LINKED_MODEL = "Drevo-8D";

    VORN3FARSKDeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main);
    ~VORN3FARSKDeviceHandler() override;

    void RefreshChannelNames(int x) override;
    void Shutdown(bool removeFromTree) override;
    int ChangeDeviceState(int state, int arg) override;
    void SetMuteAll(bool on) override { MuteAll(on ? 1 : 0); }
    int SendWrite(int cls, int obj, const std::vector<char>& bytes) override;
    int SendWriteFloat(int cls, int obj, const std::vector<float>& values) override;
    int SendWrite(int cls, int obj, const std::vector<int>& values) override;
    int SendWriteI32(int cls, int obj, int value) override;
    using LineArrayHandler::SendWrite;
    void PopulateLiveData() override;
    void SendFloatObject(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;
    void DeviceObjectCallback(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnReadI32(int cls, int obj, const std::vector<int>& values) override;
    void OnError(int cls, int obj, int code) override;
    std::vector<HandlerMenuEntry> ExportGlcSetting() override;

    // A leader: chain position 1 and followers.
    bool IsLeader() const { return info_.ChainPos == 1 && info_.Followers != 0; }
    // Followers the leader looks for: the follower count, at most six.
    int LinkedCount() const;
    // Rebuilds the table of linked units (GUI thread; elsewhere it keeps the
    // last table). Returns the number of units found.
    int FindLinkedDevice();
    std::array<int, MAX_LINKED> GetLinkedDevices() const;
    void SetLinkedDevice(bool on) override;
    // Forwards a write to the linked units; true when it also goes to this device.
    bool FilterWrite(int cls, int obj, const std::vector<int>& values);
    // Recomputes both arrays and stores their element results; with send
    // (a change of the user's) the results of array `changed` (-1: both) also
    // go to the outputs and the device, and the elements that array drove
    // before and holds no more are silenced.
    void ApplyBeamSteering(bool send, int changed = -1);
    // The spacing of the controller's elements, metres: an array's length
    // follows its element count.
    static constexpr float ELEMENT_PITCH = 0.1f;
    void OnArrayValue(int cls, int obj, const std::vector<int>& values);
    void BoundElementCounts();
    void SetSpeakerCountList(int array, int n);
    // The element count named by a model text ("Drevo-8D" gives 8).
    static int ModelElementCount(const std::string& model);
    // The GLL configuration of the arrays; 0 saved, -1 cancelled or no
    // dialogs, -3 the file could not be written (the user was told).
    int ExportGlc();
    // The text of the export without the dialog.
    std::string GlcText();
    void BuildGlc(GlcConfiguration& cfg);

protected:
    int BlockOutputCount() const override { return 8; }

private:
    bool Follows() const { return GetExtraUnitCount() != 0; }
    void MapBeamResult(int cls, int obj, const std::vector<int>& values, const std::array<int, MAX_LINKED>& linked);
    void ForwardToAll(int cls, int obj, const std::vector<int>& values, const std::array<int, MAX_LINKED>& linked);
    void UpdateLinkMark();
    int ConnectSequence();

    // The element count of each array at its last computation (-1 unknown),
    // under the beam lock: the elements beyond a smaller count are the ones
    // the array no longer drives.
    std::array<int, 2> computedCount_{-1, -1};
    mutable std::mutex linkedLock_;
    std::array<int, MAX_LINKED> linked_;
};
