#pragma once
// Handler of the column line arrays (device type 125): 2 inputs, 16 element
// outputs and the column's geometry. The column's loudspeakers are shared by
// two arrays; the handler keeps their counts inside the column, computes the
// shading gains of both with its beam engine and writes them to the output
// gains, the elements of array 1 following those of array 0.
//
// A chain of two columns is linked by address: the first unit (chain
// position 1 with followers) and the unit at the next address (last number
// +1, no carry) with chain position 2. Either side, once it has its address,
// looks for the other; the first unit then keeps the second as its linked
// unit (connected, disconnected and removed with it, given its input FIR) and
// is the device the second tells that it follows another one.

#include "devices/LineArrayHandler.h"

#include <atomic>

class GlcConfiguration;

class PELKA_TRUXDeviceHandler : public LineArrayHandler {
public:
    PELKA_TRUXDeviceHandler(const DeviceInfo& info, CDispatchBase* dispatcher, HandlerHost* main);
    ~PELKA_TRUXDeviceHandler() override;

    void RefreshChannelNames(int x) override;
    void Shutdown(bool removeFromTree) override;
    int GetOutputCount() const override { return 18; }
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

    // The column's loudspeaker count (15,21) as stored, or `otherwise`.
    int ColumnCount(int otherwise = 0) const;
    void OnArrayValue(int cls, int obj, const std::vector<int>& values);
    void CheckArrayCounts(int cls, int obj);
    // The other array and the length that follow from the user's count v of
    // one array, sent with it.
    void SplitColumn(int cls, int obj, int v);
    void FillSpeakerCountList(int array, int n);
    void UpdateBoxTotals(int linkedId);
    // The column's element gains and delays from both arrays, onto its
    // outputs in order; the elements no array holds any more are silenced.
    void ApplyBeamGains();
    void SetLinkedDevice(bool on) override;
    // The linked unit of a chain of columns (-1 none) and the device that
    // hears of this unit following another one (0 none).
    void AttachLinkedUnit(int devId) { linkedUnit_ = devId; }
    int GetLinkedUnit() const { return linkedUnit_.load(); }
    void SetCompanionDevice(int devId) { companion_ = devId; }
    int GetCompanionDevice() const { return companion_.load(); }
    // GUI thread: links this unit with its chain partner when both are in the
    // system (see above); a partner not found leaves the link as it was.
    // True when a partner was linked now.
    bool FindLinkedUnit();
    bool IsChainHead() const { return info_.ChainPos == 1 && info_.Followers != 0; }
    // The GLL configuration of the column; 0 saved, -1 cancelled or no
    // dialogs, -3 the file could not be written (the user was told).
    int ExportXglc();
    void BuildXglc(GlcConfiguration& cfg);

protected:
    int BlockOutputCount() const override { return 16; }
    bool ResetsDynamicEq() const override { return false; }

private:
    // The real column at this unit's address with the last number moved by
    // `step` (no carry), or null.
    PELKA_TRUXDeviceHandler* ColumnBeside(int step) const;
    // A second unit tells its companion that it follows another one.
    void SignalCompanion();
    // The elements the beam drove at its last computation (-1 unknown),
    // under the beam lock.
    int drivenElements_ = -1;
    std::atomic<int> linkedUnit_{-1};
    std::atomic<int> companion_{0};
};
