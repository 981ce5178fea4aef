/*
 * Holds one process-wide engine factory behind a mutex, so each new editor gets its engine from
 * it, or from the linked engine when it is empty.
 */
#include "voxbench/EditorEngine.h"

#include <mutex>

namespace voxbench {

namespace {
std::mutex g_m;
EngineFactory g_factory;
}  // namespace

void SetEngineFactory(EngineFactory factory) {
    std::lock_guard lock(g_m);
    g_factory = std::move(factory);
}

std::unique_ptr<lipsync::bridge::LipSyncEngine> MakeEditorEngine() {
    std::lock_guard lock(g_m);
    // The factory runs while the lock is held, so it must not call SetEngineFactory.
    return g_factory ? g_factory() : lipsync::bridge::MakeMurmexEngine();
}

}  // namespace voxbench
