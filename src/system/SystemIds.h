#pragma once
// Ids of devices and groups. Both kinds share one process-wide counter, so a
// device id never equals a group id, and an id is never reused while its
// object lives: the counter only moves forward and starts again at 1 only
// after the whole positive range is spent. Never -1 (no id) and never 0
// (the device tab of "no device").

int NewSystemId();
