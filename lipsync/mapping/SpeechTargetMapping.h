#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/mapping/WeightTable.h"

namespace lipsync {

// Most columns a mapping may have (a mapping ini value of 1023 characters cannot carry
// more weights than this).
inline constexpr int32_t kMaxMappingColumns = 513;

// How strongly each phoneme (rows 0..42) pulls each speech target (columns 0..N, column 0
// being the rest target). A new mapping is all 0 but silence on the rest target (1.0).
class SpeechTargetMapping : public WeightTable {
public:
    // Throws eetRangeFailure for a column count below 1 or above kMaxMappingColumns.
    explicit SpeechTargetMapping(int32_t columns);

    bool IsValid() const;
    int32_t GetColumns() const { return columns_; }
    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }

private:
    int32_t columns_;
    int32_t id_ = 0;
};

// The built-in mapping: 16 columns (Silence, Eat, Earth, If, Ox, Oat, Wet, Size, Church,
// Fave, Though, Told, Bump, New, Roar, Cage), id 0.
SpeechTargetMapping BuiltinSpeechTargetMapping();

// The mappings of the track manager and the selected one.
class SpeechTargetMappingRegistry {
public:
    // Registers and selects the built-in mapping.
    SpeechTargetMappingRegistry();

    // 0, or 1 when no mapping has id 0.
    int32_t SelectDefault();
    // 0; eetRangeFailure for an invalid mapping, eetArgumentFailure for an id already registered.
    int32_t Add(const SpeechTargetMapping& mapping);
    // 0, or eetArgumentFailure when no mapping has that id.
    int32_t Select(int32_t id);

    const WeightTable& GetCurrent() const { return current_; }
    int32_t GetCurrentId() const { return currentId_; }
    const std::vector<SpeechTargetMapping>& GetMappings() const { return mappings_; }

private:
    WeightTable current_;
    std::vector<SpeechTargetMapping> mappings_;
    int32_t currentId_ = -1;
};

}  // namespace lipsync
