#pragma once
// A control whose upper limit the device reports: a handler that receives a
// new maximum for an integer object hands it to every control of that object
// that implements this (the integer value controls do), on the GUI thread.
// Its own header, so that the control objects can implement it without
// taking in the whole handler.

class HandlerMaxCtrl {
public:
    virtual ~HandlerMaxCtrl() = default;
    virtual void SetMax(int max) = 0;
};
