#pragma once
#include <cstdint>
#include <string>

namespace lipsync {

// The engine's data folder and the six files the core needs from it (exact-case names).
class CoreDataFiles {
public:
    static constexpr const char* kDictionary = "DtC6dal.dat";
    static constexpr const char* kTextModel = "DtC6dl.dat";
    static constexpr const char* kWeights16Backward = "Wt16M9bs.dat";
    static constexpr const char* kWeights16Forward = "Wt16M9fs.dat";
    static constexpr const char* kWeights8Backward = "Wt8S9bs.dat";
    static constexpr const char* kWeights8Forward = "Wt8S9fs.dat";

    CoreDataFiles() { SetFolder("."); }
    // The paths become folder + name, with a "/" between unless the folder already ends in a
    // separator ("/" or "\"). Always 0.
    int32_t SetFolder(const std::string& folder);
    const std::string& Folder() const { return folder_; }
    // True when all six files open for reading (checked in a fixed order; stops at the first
    // that does not).
    bool AllExist() const;
    // The path of the first of the six files (same order) that does not open; empty when
    // all do.
    std::string FirstMissing() const;
    const std::string& DictionaryPath() const { return dictionary_; }
    const std::string& TextModelPath() const { return textModel_; }
    // The weight files for 16000 or 8000 Hz; empty for any other rate.
    std::string ForwardWeights(uint32_t rate) const;
    std::string BackwardWeights(uint32_t rate) const;

private:
    std::string folder_, dictionary_, textModel_, w16b_, w16f_, w8b_, w8f_;
};

}  // namespace lipsync
