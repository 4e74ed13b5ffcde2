#include "devices/LevelLimiterCalc.h"

#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr int LIMITER_VIEW = 61034;

// Per-channel level objects of class 8: channel c owns 20 + 10c .. 29 + 10c.
constexpr int LevelObj(int c, int r)
{
    return 20 + 10 * c + r;
}

int Saturate(int64_t x)
{
    return static_cast<int>(std::clamp<int64_t>(x, INT_MIN, INT_MAX));
}

// (a x a) / z in integers without overflow; 0 when z is not positive.
int PowerOf(int a, int z)
{
    if (z <= 0)
        return 0;
    return Saturate(static_cast<int64_t>(a) * a / z);
}

} // namespace

int LevelLimiterCalc::Trunc(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
}

int LevelLimiterCalc::VoltageToLevel(int voltage)
{
    if (voltage <= 0)
        return FLOOR_LEVEL;
    return Trunc(200.0 * std::log10(voltage * 0.1 / 0.775));
}

bool LevelLimiterCalc::AmpType(int code, int& gain, int& voltage)
{
    struct Entry {
        int from, to, gain, voltage;
    };
    static const Entry table[] = {
        {10, 10, 260, 850}, {11, 11, 320, 1080}, {12, 12, 320, 1500}, {13, 13, 260, 1200},
        {14, 14, 260, 780}, {15, 15, 260, 700},  {21, 21, 260, 700},  {22, 22, 260, 70},
        {23, 28, 260, 700}, {29, 33, 282, 850},  {34, 34, 260, 800},  {35, 35, 260, 700},
    };
    for (const Entry& e : table) {
        if (code >= e.from && code <= e.to) {
            gain = e.gain;
            voltage = e.voltage;
            return true;
        }
    }
    return false;
}

int LevelLimiterCalc::Read(int cls, int obj, int fallback) const
{
    int value = fallback;
    if (v_.GetObjectValueI32(cls, obj, value) != 0)
        return fallback;
    return value;
}

void LevelLimiterCalc::Write(int cls, int obj, int value, int flags)
{
    v_.SetLocalValueI32(ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj)), value, flags, false);
}

int LevelLimiterCalc::Impedance(int deviceChannel) const
{
    return Read(25, 10 + 10 * deviceChannel, DEFAULT_IMPEDANCE);
}

int LevelLimiterCalc::ChannelGain(int c) const
{
    return Read(8, LevelObj(c, 4), 0) + (Read(8, LevelObj(c, 8), 0) != 0 ? 60 : 0);
}

void LevelLimiterCalc::UpdateDeviceLevelDiff()
{
    Write(8, 2, Saturate(int64_t(Read(8, 1, 0)) - Read(8, 4, 0)), DF_LOCAL);
}

void LevelLimiterCalc::UpdateChannelLevelDiff(int c)
{
    Write(8, LevelObj(c, 2), Saturate(int64_t(Read(8, LevelObj(c, 0), 0)) - Read(8, LevelObj(c, 1), 0)), DF_LOCAL);
}

void LevelLimiterCalc::UpdateChannelLevelSum(int c)
{
    int64_t sum = int64_t(ChannelGain(c)) - Read(8, 4, 0) + Read(8, LevelObj(c, 1), 0);
    Write(8, LevelObj(c, 7), Saturate(sum), DF_LOCAL);
}

void LevelLimiterCalc::ApplyAmpType(int c, int code)
{
    int gain = 0, voltage = 0;
    if (!AmpType(code, gain, voltage))
        return;
    Write(8, LevelObj(c, 4), gain, DF_STORE_ONLY);
    v_.SendWriteI32(8, LevelObj(c, 4), gain);
    Write(8, LevelObj(c, 5), voltage, DF_STORE_ONLY);
    v_.SendWriteI32(8, LevelObj(c, 5), voltage);
}

void LevelLimiterCalc::UpdateLevelObjects(int cls, int obj, int value, int flags, int channelCount)
{
    if (cls != 8)
        return;
    const bool real = v_.IsRealDevice();
    if (obj < 20) {
        if (obj != 4)
            return;
        UpdateDeviceLevelDiff();
        if (!real)
            for (int k = 0; k < channelCount; ++k)
                UpdateChannelLevelSum(k);
        return;
    }
    const int r = (obj - 20) % 10;
    const int c = (obj - 20) / 10;
    if (!real) {
        if (r == 6) {
            // The highest level the amplifier can take at its rated voltage.
            const int voltage = Read(8, LevelObj(c, 5), 800);
            const int gain = Read(8, LevelObj(c, 4), 260) + (Read(8, LevelObj(c, 8), 0) != 0 ? 60 : 0);
            const double rms = voltage * 0.1 * 1.29032 * 0.707;
            const int headroom = rms > 0 ? Trunc(200.0 * std::log10(rms)) : FLOOR_LEVEL;
            const int limit = Saturate(int64_t(headroom) - gain);
            Write(8, LevelObj(c, 1), std::min(Read(8, LevelObj(c, 0), 0), limit), DF_DERIVED);
        } else if (r == 1) {
            Write(LIMITER_VIEW, 19 + 10 * c, 1, DF_LOCAL);
            Write(LIMITER_VIEW, 99 + 10 * c, 1, DF_LOCAL);
            UpdateChannelLevelDiff(c);
            UpdateChannelLevelSum(c);
        } else if (r == 4) {
            UpdateChannelLevelSum(c);
        }
    } else if (r == 1) {
        Write(LIMITER_VIEW, 19 + 10 * c, 1, DF_LOCAL);
        Write(LIMITER_VIEW, 99 + 10 * c, 1, DF_LOCAL);
        UpdateChannelLevelDiff(c);
    }
    if (r == 9 && !(flags & (DF_RECEIVED | DF_STORED)))
        ApplyAmpType(c, value);
}

int LevelLimiterCalc::GetOutputParams(int level, int c, bool half) const
{
    int64_t d = int64_t(level) - (half ? 30 : 0) - ChannelGain(c) - Read(8, LevelObj(c, 1), 0);
    return Saturate(d);
}

int LevelLimiterCalc::GetInputParams(int value, int c, bool half) const
{
    int64_t l = int64_t(value) + Read(8, LevelObj(c, 1), 0) + ChannelGain(c) + (half ? 30 : 0);
    return Saturate(l);
}

void LevelLimiterCalc::CalcLimiterPower(int level, int c)
{
    const int deviceChannel = c < 8 ? c : c - 8;
    const double u10 = 10.0 * 0.775 * std::pow(10.0, 0.005 * level);
    Write(LIMITER_VIEW, 12 + 10 * c, Trunc(u10), DF_LOCAL);
    const int z = Impedance(deviceChannel);
    Write(LIMITER_VIEW, 13 + 10 * c, z > 0 ? Trunc(u10 * u10 / z) : 0, DF_LOCAL);
}

void LevelLimiterCalc::WriteDeviceValues(int level, int c, int deviceChannel, bool second)
{
    const int d = GetOutputParams(level, deviceChannel, second);
    Write(LIMITER_VIEW, 10 + 10 * c, d, DF_LOCAL);
    for (int cls : {28, 29})
        if (v_.HasObject(cls, 10 + 10 * c))
            Write(cls, 10 + 10 * c, d, DF_LOCAL);
}

void LevelLimiterCalc::FromVoltage(int voltage, int c, int deviceChannel, bool second)
{
    const int level = VoltageToLevel(voltage);
    Write(LIMITER_VIEW, 11 + 10 * c, level, DF_LOCAL);
    for (int cls : {28, 29})
        if (v_.HasObject(cls, 19 + 10 * c))
            Write(cls, 19 + 10 * c, level, DF_DERIVED);
    WriteDeviceValues(level, c, deviceChannel, second);
}

void LevelLimiterCalc::UpdateLimiterObjects(int cls, int obj, int value, int flags, bool second)
{
    if (obj < 10)
        return;
    const int r = obj % 10;
    const int c = (obj - 10) / 10;
    const int dc = obj < 90 ? c : c - 8;

    if (cls == LIMITER_VIEW) {
        if ((flags & DF_DERIVED) && r != 9)
            return;
        switch (r) {
        case 1:
            Write(LIMITER_VIEW, 19 + 10 * c, value, DF_DERIVED);
            CalcLimiterPower(value, c);
            WriteDeviceValues(value, c, dc, second);
            break;
        case 2:
            Write(LIMITER_VIEW, 13 + 10 * c, PowerOf(value, Impedance(dc)), DF_LOCAL);
            FromVoltage(value, c, dc, second);
            break;
        case 3: {
            const double zp = double(Impedance(dc)) * value;
            const int voltage = zp > 0 ? Trunc(std::sqrt(zp)) : 0;
            Write(LIMITER_VIEW, 12 + 10 * c, voltage, DF_LOCAL);
            FromVoltage(voltage, c, dc, second);
            break;
        }
        case 9:
            for (int lim : {28, 29}) {
                int level = 0;
                if (v_.GetObjectValueI32(lim, 19 + 10 * c, level) == 0) {
                    const int d = GetOutputParams(level, dc, second);
                    Write(LIMITER_VIEW, 10 + 10 * c, d, DF_LOCAL);
                    Write(lim, 10 + 10 * c, d, DF_LOCAL);
                }
            }
            break;
        case 0: {
            const int level = GetInputParams(value, dc, second);
            Write(LIMITER_VIEW, 11 + 10 * c, level, DF_LOCAL);
            for (int lim : {28, 29})
                if (v_.HasObject(lim, 19 + 10 * c))
                    Write(lim, 19 + 10 * c, level, DF_LOCAL);
            CalcLimiterPower(level, c);
            break;
        }
        default:
            break;
        }
        return;
    }

    if (cls == 28 || cls == 29) {
        if (flags & DF_DERIVED)
            return;
        if (r == 9) {
            Write(LIMITER_VIEW, 11 + 10 * c, value, DF_LOCAL);
            CalcLimiterPower(value, c);
            const int d = GetOutputParams(value, dc, second);
            Write(LIMITER_VIEW, 10 + 10 * c, d, DF_LOCAL);
            Write(cls, 10 + 10 * c, d, DF_LOCAL);
        } else if (r == 0) {
            const int level = GetInputParams(value, dc, second);
            Write(LIMITER_VIEW, 11 + 10 * c, level, DF_LOCAL);
            if (!(flags & DF_STORE_ONLY))
                Write(cls, 19 + 10 * c, level, DF_DERIVED);
            CalcLimiterPower(level, c);
        }
        return;
    }

    if (cls == 25 && r == 0) {
        // Impedances below 1 ohm are taken as "no load": no power shown.
        const int z = value >= 10 ? value : 0;
        const int u = Read(LIMITER_VIEW, 12 + 10 * c, 10);
        const int u2 = Read(LIMITER_VIEW, 92 + 10 * c, u);
        Write(LIMITER_VIEW, 13 + 10 * c, PowerOf(u, z), DF_LOCAL);
        Write(LIMITER_VIEW, 93 + 10 * c, PowerOf(u2, z), DF_LOCAL);
    }
}
