#pragma once
// Where the editor gets its lip-sync engine: the engine linked into this library, or a
// stand-in that a test puts in its place.
#include <functional>
#include <memory>

#include "lipsync/bridge/LipSyncEngine.h"

namespace voxbench {

using EngineFactory = std::function<std::unique_ptr<lipsync::bridge::LipSyncEngine>()>;
// Every editor made after this call takes its engine from `factory`; an empty one brings
// back the library's engine.
void SetEngineFactory(EngineFactory factory);
std::unique_ptr<lipsync::bridge::LipSyncEngine> MakeEditorEngine();

}  // namespace voxbench
