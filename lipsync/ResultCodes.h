/*
 * Integer result codes that the engine's plain functions return: zero for success, one distinct
 * nonzero code for each kind of failure. These values are separate from the small EErrorType
 * values.
 */
#pragma once
#include <cstdint>

namespace lipsync {

// Result codes of the engine's plain functions (0 is success).
inline constexpr int32_t kMurmexSuccess = 0;
// The failure codes are consecutive, one step apart, from this value up to
// kMurmexInvalidConfigFile.
inline constexpr int32_t kMurmexGeneralError = 0x20001069;
inline constexpr int32_t kMurmexStartupFailed = 0x2000106A;
inline constexpr int32_t kMurmexShutdownFailed = 0x2000106B;
inline constexpr int32_t kMurmexDataFilesMissing = 0x2000106C;
inline constexpr int32_t kMurmexNullParameter = 0x2000106D;
inline constexpr int32_t kMurmexInvalidParameter = 0x2000106E;
inline constexpr int32_t kMurmexInvalidAnalysis = 0x2000106F;
inline constexpr int32_t kMurmexOutOfMemory = 0x20001070;
inline constexpr int32_t kMurmexAnalysisFailed = 0x20001071;
inline constexpr int32_t kMurmexInvalidIndex = 0x20001072;
inline constexpr int32_t kMurmexInvalidTime = 0x20001073;
inline constexpr int32_t kMurmexInternalError = 0x20001074;
inline constexpr int32_t kMurmexCannotOpenFile = 0x20001075;
inline constexpr int32_t kMurmexCannotLoadSound = 0x20001076;
inline constexpr int32_t kMurmexNotStarted = 0x20001077;
inline constexpr int32_t kMurmexInvalidConfigFile = 0x20001078;

}  // namespace lipsync
