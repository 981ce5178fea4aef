/*
 * Gives each phoneme-to-target weight table a fixed range of phoneme rows and a column count. A
 * registry keeps copies of the tables by value. Its selection is a separate copy of one table's
 * weights: Select and SelectDefault copy the weights into current_, so later changes to the list
 * do not reach the selection. Ids must be unique within the list.
 */
#include "lipsync/mapping/SpeechTargetMapping.h"

#include "lipsync/ErrorType.h"
#include "lipsync/PhonemeTable.h"

namespace lipsync {

SpeechTargetMapping::SpeechTargetMapping(int32_t columns)
    : WeightTable(0, kPhonemeCount - 1, 0, columns >= 1 && columns <= kMaxMappingColumns ? columns - 1 : throw eetRangeFailure),
      columns_(columns) {
    SetWeight(kPhonemeSil, 0, 1.0);
}

// Compares the table's bounds with those that the constructor gives for columns_. Add rejects any
// table that fails this check.
bool SpeechTargetMapping::IsValid() const {
    return FirstRow() == 0 && LastRow() == kPhonemeCount - 1 && FirstColumn() == 0 && LastColumn() == columns_ - 1;
}

SpeechTargetMappingRegistry::SpeechTargetMappingRegistry() {
    Add(BuiltinSpeechTargetMapping());
    SelectDefault();
}

int32_t SpeechTargetMappingRegistry::SelectDefault() {
    for (const SpeechTargetMapping& m : mappings_)
        if (m.GetId() == 0) {
            // Slices the mapping down to its weight table. The id is kept separately in
            // currentId_.
            current_ = static_cast<const WeightTable&>(m);
            currentId_ = 0;
            return 0;
        }
    return 1;
}

int32_t SpeechTargetMappingRegistry::Add(const SpeechTargetMapping& mapping) {
    if (!mapping.IsValid()) return eetRangeFailure;
    for (const SpeechTargetMapping& m : mappings_)
        if (m.GetId() == mapping.GetId()) return eetArgumentFailure;
    mappings_.push_back(mapping);
    return eetSuccess;
}

int32_t SpeechTargetMappingRegistry::Select(int32_t id) {
    // A table that is already selected returns at once, without copying its weights again.
    if (id == currentId_) return eetSuccess;
    for (const SpeechTargetMapping& m : mappings_)
        if (m.GetId() == id) {
            current_ = static_cast<const WeightTable&>(m);
            currentId_ = id;
            return eetSuccess;
        }
    return eetArgumentFailure;
}

}  // namespace lipsync
