#pragma once
// The group handler the main window creates: a one-channel group whose gain,
// mute, delay and five equaliser bands follow the group's objects.

#include "system/CGroupHandler2.h"

class CDefaultGroupHandler2 : public CGroupHandler2 {
public:
    CDefaultGroupHandler2(const GroupInfo& info, CDispatchBase* dispatcher, GroupHandlerHost* main);
    ~CDefaultGroupHandler2() override;

    int OnIntValue(uint32_t devId, ObjectT<int>& object, uint32_t flags);
    int OnCharValue(uint32_t devId, ObjectT<char>& object, uint32_t flags);
    int OnFloatValue(uint32_t devId, ObjectT<float>& object, uint32_t flags);
    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override { OnIntValue(devId, object, flags); }
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override
    {
        OnCharValue(devId, object, flags);
    }
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override
    {
        OnFloatValue(devId, object, flags);
    }

    // Shows or hides a group band in the group's screen. 0, -1 no screen.
    int ShowBand(int groupid, int cls, int band, bool shown);
    // Switches band `band` of class `cls` on or off for the screen kept under
    // `key` (a group's screen is kept under its group id): marks the band's four
    // parameters through the dispatcher, then adds the band to, or removes it
    // from, every IIR diagram of that screen bound to the class. 0, -1 no screen.
    int SwitchBand(int key, int cls, int band, bool on);
    void SetName(const std::string& name) override;
    void SyncDevice(int devId) override;
    void UpdateGroup(int devId) override;

private:
    // The group values and bands 5 to 9 into a member's own objects.
    void SetMemberObjects(int devId, uint32_t flags, bool fanOut);
};
