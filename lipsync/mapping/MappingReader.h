#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "lipsync/mapping/SpeechTargetMapping.h"

namespace lipsync {

// Section and count key of a mapping ini file; the phoneme keys are PhonemeIniKey(0..42).
inline constexpr const char* kMappingSection = "PhonemeToSpeechTargetMapping";
inline constexpr const char* kMappingCountKey = "NumSpeechTargets";
// Longest value the reader takes from the file (characters); the rest is cut.
inline constexpr size_t kMappingValueMax = 1023;

// Reads a mapping ini file once, registers a copy under the next number of the process-wide
// counter (from 1) and selects it. 0 with *result and *id set; kMurmexInternalError for a
// null argument; kMurmexInvalidConfigFile for a file that is missing or malformed (a count
// that is not a number of at least 1, a missing or empty phoneme key, fewer weights than
// targets, an empty token, a weight that is not a finite number).
int32_t ReadSpeechTargetMapping(std::unique_ptr<SpeechTargetMapping>* result, int32_t* id, const char* path,
                                SpeechTargetMappingRegistry& registry);

// Helpers of the reader, exposed for tests: the value without white space, and the
// number conversions ("%ld" and "%lf" of one token; nothing for text that is no number).
std::string RemoveMappingWhiteSpace(const std::string& value);
bool ParseMappingCount(const std::string& text, long& out);
bool ParseMappingWeight(const std::string& token, double& out);

}  // namespace lipsync
