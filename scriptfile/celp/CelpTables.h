#pragma once
// The process-wide delay table and the delay window shared by encoder and decoder.

namespace celp {

// The delay table while it exists, else null. Coder objects hold a reference (see
// AcquireTableForObject) so it stays valid for their lifetime.
const float* DelayTable();

// Called by the create and free calls of coder objects: acquire fails (null) while no
// CelpInitTables is outstanding; the table is freed when the last user goes.
const float* AcquireTableForObject();
void ReleaseTableForObject();

// Low end of the 64-index window of delay indexes around absolute index a.
constexpr int DelayWindowLow(int a) {
    const int lo = a - 31;
    const int hi = a + 32;
    if (lo < 0) return 0;
    if (hi > 255) return 192;
    return lo;
}

}  // namespace celp
