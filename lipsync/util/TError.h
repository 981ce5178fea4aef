#pragma once
#include <cstdint>
#include <string>

namespace lipsync {

// The exception of the analysis core: a message and a code (1 for every fatal report of
// the utility layer). Not derived from std::exception on purpose: the core catches it by
// type and lets every other exception pass.
class TError {
public:
    TError(std::string message, int32_t code) : message_(std::move(message)), code_(code) {}
    TError(const TError&) = default;
    TError& operator=(const TError&) = default;
    virtual ~TError() = default;

    const char* Message() const { return message_.c_str(); }
    int32_t Code() const { return code_; }

private:
    std::string message_;
    int32_t code_;
};

}  // namespace lipsync
