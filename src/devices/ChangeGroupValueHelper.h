#pragma once
// One group value change as a device-view object would send it to the devices
// of a group. It carries nothing, and nothing sends one with content: the
// group objects of the view send no group value changes (a group's values go
// through the dispatcher to its group handler and are read back through the
// group table), and no device handler takes such a change (the handlers
// answer -1).

struct ChangeGroupValueHelper {
};
