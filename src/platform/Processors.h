#pragma once
// How many processors this process may run on.

// The processors of the process's affinity mask (a process pinned with
// taskset, or a container's CPU set, has fewer than the machine); the
// machine's count where the mask cannot be read; at least 1.
int UsableProcessorCount();
