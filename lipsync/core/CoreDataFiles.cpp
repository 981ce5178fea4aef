/*
 * Resolves the paths of the six core data files under a chosen folder, checks that they open, and
 * picks the pair of weight files for a sample rate.
 */
#include "lipsync/core/CoreDataFiles.h"

#include "lipsync/util/SFile.h"

namespace lipsync {

int32_t CoreDataFiles::SetFolder(const std::string& folder) {
    folder_ = folder;
    std::string base = folder;
    // An empty folder gives the base "/", so the files are looked up at the root. A folder such as
    // "data\\" is used as given.
    if (base.empty() || (base.back() != '/' && base.back() != '\\')) base += '/';
    dictionary_ = base + kDictionary;
    textModel_ = base + kTextModel;
    w16b_ = base + kWeights16Backward;
    w16f_ = base + kWeights16Forward;
    w8b_ = base + kWeights8Backward;
    w8f_ = base + kWeights8Forward;
    return 0;
}

bool CoreDataFiles::AllExist() const { return FirstMissing().empty(); }

std::string CoreDataFiles::FirstMissing() const {
    for (const std::string* p : {&dictionary_, &textModel_, &w16f_, &w16b_, &w8f_, &w8b_})
        if (!SfileExists(*p)) return *p;
    return {};
}

std::string CoreDataFiles::ForwardWeights(uint32_t rate) const {
    // Any other rate, such as 44100, gives an empty path.
    return rate == 16000 ? w16f_ : rate == 8000 ? w8f_ : std::string();
}

std::string CoreDataFiles::BackwardWeights(uint32_t rate) const {
    return rate == 16000 ? w16b_ : rate == 8000 ? w8b_ : std::string();
}

}  // namespace lipsync
