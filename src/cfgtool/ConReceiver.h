#pragma once
// The receiver of the manager's events. The manager calls Notify from its I/O
// thread (or from the thread that opened or closed a link); the receiver takes
// the events with ConBase::GetEvent on its own thread.

class ConBase;

class ConReceiver {
public:
    virtual ~ConReceiver() = default;
    virtual void Notify(int device) { OnEvent(device); }
    virtual void OnEvent(int device) = 0;
};

// A receiver that registers itself with the manager for its whole life: the
// last one constructed receives all events; destruction unregisters it before
// its members go, so no notification reaches a dying object.
class Connection_Main : public ConReceiver {
public:
    explicit Connection_Main(ConBase& base);
    ~Connection_Main() override;

    ConBase& Base() const { return base_; }

protected:
    // Call first in the destructor of a derived class whose OnEvent uses its own
    // members; safe to call twice.
    void Unregister();

private:
    ConBase& base_;
};
