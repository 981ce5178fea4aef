#pragma once
#include <cstdint>

namespace lipsync {

// What the inner classes of the engine return or throw when they fail.
enum EErrorType : int32_t {
    eetSuccess = 0,
    eetCatastrophicFailure = 1,
    eetArgumentFailure = 2,
    eetDataFailure = 3,
    eetRangeFailure = 4,
    eetFindFailure = 5,
    eetCreateFailure = 6,
    eetDestroyFailure = 7,
    eetOpenFailure = 8,
    eetCloseFailure = 9,
    eetWriteFailure = 10,
    eetReadFailure = 11,
    eetAcquireFailure = 12,
    eetReleaseFailure = 13,
    eetInsertFailure = 14,
};

}  // namespace lipsync
