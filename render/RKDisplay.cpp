/*
 * Keeps one process-wide display description behind a mutex, so threads can read and replace it.
 * It starts at 32 bits and 1920 x 1080.
 */
#include "render/RKDisplay.h"

#include <mutex>

namespace {
std::mutex gMutex;
RKDisplayInfo gInfo{32, 1920, 1080};
}  // namespace

RKDisplayInfo rkGetDisplayInfo() {
    std::lock_guard lock(gMutex);
    return gInfo;
}

void rkSetDisplayInfo(const RKDisplayInfo& info) {
    std::lock_guard lock(gMutex);
    gInfo = info;
}
