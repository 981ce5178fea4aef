/*
 * Wraps a vector of visual keys whose growth reports running out of memory as false with a
 * diagnostic, rather than an exception. Append reserves through EnsureKeys before push_back, so
 * the push needs no reallocation.
 */
#include "lipsync/bridge/KeyTable.h"

#include <new>
#include <stdexcept>

#include "platform/diag/Diagnostics.h"

namespace lipsync::bridge {

bool KeyTable::EnsureKeys(size_t n) {
    if (keys_.capacity() >= n) return true;
    try {
        // Rounded up to a multiple of 256: n = 300 reserves 512.
        keys_.reserve((n + 255) / 256 * 256);
        return true;
    } catch (const std::bad_alloc&) {
        platform::diag::Print("Prepare Visual.....Insufficient memory !\n");
        return false;
    } catch (const std::length_error&) {
        platform::diag::Print("Prepare Visual.....Insufficient memory !\n");
        return false;
    }
}

bool KeyTable::Append(const VisualKey& key) {
    if (!EnsureKeys(keys_.size() + 1)) return false;
    keys_.push_back(key);
    return true;
}

}  // namespace lipsync::bridge
