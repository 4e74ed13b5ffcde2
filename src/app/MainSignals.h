#pragma once
// The main window's subscriber at the value dispatcher. The window follows
// every value change of every device, also those that arrive on transport
// threads, for the program's own signal objects (the selections of the whole
// system, a device's FIR commands); the window acts on them on the GUI
// thread. Its FIR loads send through it too.

#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"

#include <cstdint>

class Orvilla3;

class MainSignals : public CDispatchObject0,
                    public CDispatchObject<int>,
                    public CDispatchObject<char>,
                    public CDispatchObject<float> {
public:
    // The first signal object id; every id below is a device value.
    static constexpr std::uint16_t FirstSignalId = 60000;

    explicit MainSignals(Orvilla3& main);
    ~MainSignals() override;

    // Subscribes to every value of every device, then attaches to dispatcher.
    void Follow(CDispatchBase& dispatcher);

    void OnDispatch(uint32_t devId, ObjectT<int>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<char>& object, uint32_t flags) override;
    void OnDispatch(uint32_t devId, ObjectT<float>& object, uint32_t flags) override;

private:
    Orvilla3& main_;
};
