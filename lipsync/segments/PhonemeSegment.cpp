/*
 * A phoneme segment looks up its name's id before storing anything, and keeps its times only when
 * they are in order.
 */
#include "lipsync/segments/PhonemeSegment.h"

#include "lipsync/ErrorType.h"
#include "lipsync/PhonemeTable.h"

namespace lipsync {

PhonemeSegment::PhonemeSegment(const char* name, int32_t start, int32_t end) {
    SetName(name);
    // With start > end, both times keep their default of 0.
    if (start <= end) {
        start_ = start;
        end_ = end;
    }
}

int32_t PhonemeSegment::SetName(const char* name) {
    if (!name) return eetArgumentFailure;
    // The id is looked up before any assignment, so a rejected name leaves the previous name and
    // id in place.
    int32_t id = PhonemeIdOf(name);
    if (id < 0) return eetArgumentFailure;
    name_ = name;
    id_ = id;
    return eetSuccess;
}

int32_t PhonemeSegment::IsVowel() const { return PhonemeIsVowel(id_); }

}  // namespace lipsync
