#pragma once
#include <string>

namespace kernel {

// The counter that numbers render kernels: one 32-bit word in POSIX shared memory, shared
// by every process of the user that loads the library. Each call stores and returns
// (counter + 1) & 0xffff, so the first kernel gets 1 and the 65536th gets 0. The counter
// lives while a process that used it runs: the last of them to end removes it, and the
// next program counts from 1 again. Without shared memory the count is kept in the process.
int NextInstanceId();
// The same on a counter of another name (tests use a fresh one).
int NextInstanceId(const std::string& shmName);
// The name of the kernels' counter ("/qv-render-kernel.<uid>").
std::string InstanceCounterName();

}  // namespace kernel
