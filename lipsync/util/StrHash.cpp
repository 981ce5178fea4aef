/*
 * Raises the string hash table's fatal reports: a duplicate key, growth past the slot limit, and a
 * count mismatch while reading.
 */
#include "lipsync/util/StrHash.h"

#include "lipsync/util/Fatal.h"

namespace lipsync {

void SstrhashDuplicate(const std::string& key) {
    Sfatal("SstrhashAdd: string already in hash table: %s\n", key.c_str());
}
void SstrhashTooMany(int32_t count) { Sfatal("SstrhashAdd: too many entries: %d\n", count); }
void SstrhashInternal() { Sfatal("SstrhashRead: Internal error\n"); }

}  // namespace lipsync
