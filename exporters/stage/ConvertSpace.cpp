/*
 * Turns the embedded AVI exporter's space record and the volume facts into one MEDIASPACEINFO per
 * exporter kind. start copies the record and the drive names. On one drive the combined need goes
 * to sameDrive, which compares it with one free figure. On two drives each side is compared with
 * its own free bytes. ComputeDirectSpace builds from a default record instead, since no temporary
 * AVI is involved.
 */
#include "exporters/stage/ConvertSpace.h"

#include <cstring>

namespace {

void copyDrive(char (&out)[16], const char* drive) {
    std::memset(out, 0, sizeof out);
    // At most 15 bytes are copied and the memset leaves the last byte zero, so long names are cut
    // and a null drive becomes an empty string.
    std::strncpy(out, drive ? drive : "", sizeof out - 1);
}

// Saturates at INT64_MAX instead of overflowing, for a non-negative b.
int64_t add(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

MEDIASPACEINFO start(const ConvertSpaceFacts& f) {
    MEDIASPACEINFO m = f.avi;
    copyDrive(m.szOutputDrive, f.outputDrive);
    copyDrive(m.szWorkDrive, f.workDrive);
    m.bSameDrive = f.sameDrive ? 1 : 0;
    return m;
}

// One drive: the need in both fields, both shortfalls measured against it.
void sameDrive(MEDIASPACEINFO& m, int64_t need, int64_t outputFree) {
    m.llWorkNeed = m.llOutputNeed = need;
    m.llOutputFree = outputFree;
    if (need > outputFree) {
        m.llOutputShortfall = need - outputFree;
        // Both shortfalls use the same combined need; the work one is measured against the work
        // free bytes from the AVI record.
        m.llWorkShortfall = need - m.llWorkFree;
        m.bShortOfSpace = 1;
    } else {
        m.llOutputShortfall = m.llWorkShortfall = 0;
        m.bShortOfSpace = 0;
    }
}

}  // namespace

MEDIASPACEINFO ComputeConvertSpace(const ConvertSpaceFacts& f) {
    MEDIASPACEINFO m = start(f);
    if (f.sameDrive) {
        // Example: raw 1000 and AVI work need 2000 give a need of 2500; with 2400 free, both
        // shortfalls come to 100.
        sameDrive(m, add(f.raw / 2, f.avi.llWorkNeed), f.avi.llOutputFree);
        return m;
    }
    m.llOutputFree = f.outputFree;
    m.llOutputNeed = f.raw / 2;
    m.llOutputShortfall = m.llOutputNeed > m.llOutputFree ? m.llOutputNeed - m.llOutputFree : 0;
    m.llWorkShortfall = m.llWorkNeed > m.llWorkFree ? m.llWorkNeed - m.llWorkFree : 0;
    m.bShortOfSpace = (m.llOutputShortfall || m.llWorkShortfall) ? 1 : 0;
    return m;
}

MEDIASPACEINFO ComputeMovSpace(const ConvertSpaceFacts& f) {
    MEDIASPACEINFO m = start(f);
    if (f.sameDrive) {
        sameDrive(m, add(f.avi.llWorkNeed, f.raw), f.avi.llOutputFree);
        return m;
    }
    // On two drives the work side holds both AVI needs: 1000 + 1000 = 2000 against 1999 free
    // leaves it 1 short.
    m.llWorkNeed = add(f.avi.llWorkNeed, f.avi.llOutputNeed);
    m.llOutputFree = f.outputFree;
    m.llOutputNeed = f.raw / 2;
    if (m.llOutputNeed > m.llOutputFree) {
        m.llOutputShortfall = m.llOutputNeed - m.llOutputFree;
        m.bShortOfSpace = 1;
    }
    if (m.llWorkNeed > m.llWorkFree) {
        m.llWorkShortfall = m.llWorkNeed - m.llWorkFree;
        m.bShortOfSpace = 1;
    }
    return m;
}

MEDIASPACEINFO ComputeDirectSpace(const DirectSpaceFacts& f) {
    MEDIASPACEINFO m;
    copyDrive(m.szOutputDrive, f.outputDrive);
    copyDrive(m.szWorkDrive, f.workDrive);
    m.bSameDrive = f.sameDrive ? 1 : 0;
    // The needs keep their defaults unless the frame count is set.
    if (f.countSet) m.llWorkNeed = m.llOutputNeed = f.raw / 2;
    m.llWorkFree = f.workFree;
    m.llOutputFree = f.outputFree;
    // Without inputs, only the needs and free bytes are filled in; the shortfalls and the flag
    // keep their defaults.
    if (!f.inputsSet) return m;
    if (f.sameDrive) {
        const int64_t need = add(m.llWorkNeed, m.llOutputNeed);
        if (need > m.llOutputFree) {
            m.llOutputShortfall = need - m.llOutputFree;
            m.llWorkShortfall = need - m.llWorkFree;
        }
    } else {
        if (m.llWorkNeed > m.llWorkFree) m.llWorkShortfall = m.llWorkNeed - m.llWorkFree;
        if (m.llOutputNeed > m.llOutputFree) m.llOutputShortfall = m.llOutputNeed - m.llOutputFree;
    }
    m.bShortOfSpace = (m.llWorkShortfall || m.llOutputShortfall) ? 1 : 0;
    return m;
}
