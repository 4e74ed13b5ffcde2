#pragma once
// One group value change as the device view's group objects send it to the
// devices of a group. No device family takes such a change yet (the handlers
// answer -1), so it carries nothing a handler reads; the group objects of the
// device view give it its fields when they send one.

struct ChangeGroupValueHelper {
};
