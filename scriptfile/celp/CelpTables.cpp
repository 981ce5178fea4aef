/*
 * Keeps one heap table of pitch delays for the whole process, guarded by a single mutex. It stays
 * allocated while either count is nonzero: outstanding CelpInitTables calls or live coder objects.
 * Objects can acquire it only while an init call is outstanding.
 */
#include "scriptfile/celp/CelpTables.h"

#include <mutex>
#include <new>

#include "scriptfile/celp/Celp.h"
#include "scriptfile/celp/CelpConstants.h"

namespace celp {
namespace {

struct DelayTableStore {
    float delays[kDelayCount];
};

std::mutex g_lock;
DelayTableStore* g_table = nullptr;
int g_initCount = 0;    // outstanding CelpInitTables calls
int g_objectCount = 0;  // live coder objects

// Writes 256 ascending delays: 20 to 25.67 in thirds (indexes 0-17), 26 to 33.75 in quarters
// (18-49), 34 to 79.67 in thirds (50-187), and 80 to 147 whole (188-255).
void Fill(DelayTableStore& t) {
    int n = 0;
    auto thirds = [&](int from, int to) {
        for (int w = from; w <= to; ++w) {
            t.delays[n++] = static_cast<float>(w);
            t.delays[n++] = static_cast<float>(w) + 0.33334f;
            t.delays[n++] = static_cast<float>(w) + 0.66667f;
        }
    };
    thirds(20, 25);
    for (int q = 0; q < 32; ++q) t.delays[n++] = 26.0f + 0.25f * static_cast<float>(q);
    thirds(34, 79);
    for (int w = 80; w <= 147; ++w) t.delays[n++] = static_cast<float>(w);
}

void FreeIfUnused() {
    if (g_initCount == 0 && g_objectCount == 0) {
        delete g_table;
        g_table = nullptr;
    }
}

}  // namespace

const float* DelayTable() {
    std::lock_guard lock(g_lock);
    // This returns null once every init call is matched by a free call, even while objects still
    // keep the table allocated.
    return g_initCount > 0 ? g_table->delays : nullptr;
}

const float* AcquireTableForObject() {
    std::lock_guard lock(g_lock);
    if (g_initCount == 0) return nullptr;
    ++g_objectCount;
    return g_table->delays;
}

void ReleaseTableForObject() {
    std::lock_guard lock(g_lock);
    // Unmatched release calls are clamped at zero.
    if (g_objectCount > 0) --g_objectCount;
    FreeIfUnused();
}

}  // namespace celp

int32_t CelpInitTables() {
    using namespace celp;
    std::lock_guard lock(g_lock);
    // A later init call reuses the existing table, and a failed allocation leaves the count
    // unchanged.
    if (!g_table) {
        g_table = new (std::nothrow) DelayTableStore;
        if (!g_table) return kCelpNoMemory;
        Fill(*g_table);
    }
    ++g_initCount;
    return kCelpOk;
}

void CelpFreeTables() {
    using namespace celp;
    std::lock_guard lock(g_lock);
    if (g_initCount > 0) --g_initCount;
    FreeIfUnused();
}
