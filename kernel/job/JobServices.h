#pragma once
// What a job is built with: the face scene, the output work, the speech road, the lip-sync
// keys and the built-in scene data. The kernel asks the factory in use for them at Init;
// tests install their own.
#include <cstdint>
#include <memory>
#include <span>

#include "kernel/job/JobWork.h"
#include "kernel/job/SpeechRoad.h"
#include "kernel/player/FaceScene.h"
#include "kernel/voice/LipSyncKeys.h"

namespace kernel {

struct JobServices {
    std::unique_ptr<FaceScene> face;
    std::unique_ptr<JobWork> work;
    std::unique_ptr<SpeechRoad> speech;
    std::unique_ptr<LipSyncKeys> lipSync;
    std::span<const uint8_t> sceneData;  // the built-in face scene; empty: Init fails
};

using JobServicesFactory = JobServices (*)();

// The services of a new job: the built-in scene, the face scene, the frame work, the
// speech road over espeak-ng and the lip-sync engine of this library.
JobServices MakeJobServices();
// Replaces the factory (null restores the built-in one); returns the previous one.
JobServicesFactory SetJobServicesFactory(JobServicesFactory factory);

}  // namespace kernel
