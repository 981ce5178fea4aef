/*
 * Turns a MEDIAINFO into a raw byte estimate, and the drive facts gathered for CheckSpace into the
 * MEDIASPACEINFO answer.
 */
#include "exporters/avi/SpaceCheck.h"

#include <cstring>

int64_t RawMediaBytes(const MEDIAINFO& info) {
    // Working in 128 bits means INT32_MAX cubed times 3 cannot overflow before the clamp;
    // 1920x1080 gives 6220840 bytes per frame.
    __int128 frame = static_cast<__int128>(info.nWidth) * info.nHeight * 3 + 40;
    __int128 raw = frame * info.nFrameCount;
    if (raw < 0) return 0;
    if (raw > INT64_MAX) return INT64_MAX;
    return static_cast<int64_t>(raw);
}

namespace {
void copyDrive(char (&out)[16], const std::string& drive) {
    std::memset(out, 0, sizeof out);
    // At most 15 bytes are copied, so byte 16 stays the terminator.
    std::memcpy(out, drive.data(), drive.size() < sizeof out ? drive.size() : sizeof out - 1);
}
}  // namespace

MEDIASPACEINFO ComputeAviSpace(const AviSpaceFacts& f) {
    MEDIASPACEINFO m;
    copyDrive(m.szOutputDrive, f.outputDrive);
    copyDrive(m.szWorkDrive, f.workDrive);
    m.bSameDrive = f.sameDrive ? 1 : 0;
    if (f.countSet) {
        int64_t need = f.raw;
        // One drive holds both files, so the need doubles, saturating near INT64_MAX.
        if (f.sameDrive) need = need > INT64_MAX / 2 ? INT64_MAX : need * 2;
        m.llWorkNeed = m.llOutputNeed = need;
    }
    m.llWorkFree = f.workFree;
    m.llOutputFree = f.outputFree;
    if (f.inputsSet) {
        if (f.sameDrive) {
            // On one drive only the output side is compared, and a shortfall there fills both
            // shortfall fields.
            if (m.llOutputNeed > m.llOutputFree) {
                m.llOutputShortfall = m.llOutputNeed - m.llOutputFree;
                m.llWorkShortfall = m.llWorkNeed - m.llWorkFree;
            }
        } else {
            if (m.llWorkNeed > m.llWorkFree) m.llWorkShortfall = m.llWorkNeed - m.llWorkFree;
            if (m.llOutputNeed > m.llOutputFree) m.llOutputShortfall = m.llOutputNeed - m.llOutputFree;
        }
        if (m.llWorkShortfall != 0 || m.llOutputShortfall != 0) m.bShortOfSpace = 1;
    }
    return m;
}
