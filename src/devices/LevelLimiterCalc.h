#pragma once
// The level and limiter objects that a handler derives from others: level
// differences and sums of class 8, the amplifier types, and the limiter view
// (class 61034) that shows a limiter threshold as device value, level,
// voltage and power at once.
//
// Units: levels in 0.1 dBu, voltages in 0.1 V, powers in 0.1 W, impedances in
// 0.1 ohm. Every derived value is stored for the handler's own device with no
// sender, so the handler itself hears it too and the family decides what of
// it goes to the device.
//
// The computations take no value on trust: a zero or negative impedance gives
// zero power, a non-positive voltage gives the floor level, and results beyond
// the int range saturate instead of overflowing.

#include <cstdint>

// What the computations need of their handler.
class LevelValueAccess {
public:
    virtual ~LevelValueAccess() = default;
    virtual bool IsRealDevice() const = 0;
    // 0 and the first element when the device holds an int object of that key;
    // -1 (out untouched) otherwise.
    virtual int GetObjectValueI32(int cls, int obj, int& out) const = 0;
    virtual bool HasObject(int cls, int obj) const = 0;
    // Stores the value for the handler's own device, with no sender unless skipSelf.
    virtual int SetLocalValueI32(uint32_t key, int value, int flags, bool skipSelf) = 0;
    virtual int SendWriteI32(int cls, int obj, int value) = 0;
};

class LevelLimiterCalc {
public:
    // The level a non-positive voltage stands for (-100 dBu).
    static constexpr int FLOOR_LEVEL = -1000;
    // Load impedance assumed for a channel without impedance object (8 ohm).
    static constexpr int DEFAULT_IMPEDANCE = 80;

    explicit LevelLimiterCalc(LevelValueAccess& values) : v_(values) {}

    // Class 8 after a change of one of its objects; channelCount channels.
    void UpdateLevelObjects(int cls, int obj, int value, int flags, int channelCount);
    // Gain and voltage of a known amplifier type code; other codes change nothing.
    void ApplyAmpType(int c, int code);
    void UpdateDeviceLevelDiff();
    void UpdateChannelLevelDiff(int c);
    void UpdateChannelLevelSum(int c);

    // Level L (0.1 dBu) to the device value of channel c, and back.
    int GetOutputParams(int level, int c, bool half) const;
    int GetInputParams(int value, int c, bool half) const;
    // Voltage and power of level L into the channel's load.
    void CalcLimiterPower(int level, int c);
    // Classes 25, 28, 29 and 61034 after a change of one of their objects.
    void UpdateLimiterObjects(int cls, int obj, int value, int flags, bool second);

    // The amplifier table: false for a code without entry.
    static bool AmpType(int code, int& gain, int& voltage);
    // trunc(200 log10(U x 0.1 / 0.775)) for a voltage in 0.1 V; FLOOR_LEVEL for U <= 0.
    static int VoltageToLevel(int voltage);
    // Saturating truncation toward zero; NaN gives 0.
    static int Trunc(double x);

private:
    int Read(int cls, int obj, int fallback) const;
    void Write(int cls, int obj, int value, int flags);
    int Impedance(int deviceChannel) const;
    // The channel gain g(c), 6 dB more while the switch m(c) is on; absent objects count 0.
    int ChannelGain(int c) const;
    void WriteDeviceValues(int level, int c, int deviceChannel, bool second);
    void FromVoltage(int voltage, int c, int deviceChannel, bool second);

    LevelValueAccess& v_;
};
