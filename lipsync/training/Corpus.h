#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lipsync::training {

// One row of a corpus's "items.tsv" (header "id engine voice rate split seconds").
struct CorpusItem {
    std::string id, engine, voice, split;
    uint32_t rate = 0;
    double seconds = 0.0;
};

// Reads DIR/items.tsv. False with a message for a missing file, a missing column or a bad row.
bool ReadCorpusItems(const std::string& dir, std::vector<CorpusItem>& items, std::string* error);

// Phone index in the networks' output order, or -1 for a name outside the 41 phones.
int32_t PhoneIndex(const std::string& name);
const char* PhoneName(int32_t index);

}  // namespace lipsync::training
