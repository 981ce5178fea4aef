/*
 * Holds one process-wide pointer to the caller's table, stored and read atomically.
 */
#include "voxbench/views/KeyTrackLink.h"

#include <atomic>

namespace voxbench::views {

namespace {
std::atomic<const KeyTrackLink*> gLink{nullptr};
}

void SetKeyTrackLink(const KeyTrackLink* link) { gLink.store(link); }
const KeyTrackLink* GetKeyTrackLink() { return gLink.load(); }

}  // namespace voxbench::views
