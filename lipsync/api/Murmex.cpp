/*
 * Exposes the lip-sync engine as plain C functions over the process-wide TrackManager singleton.
 * Start-up stores the data folder in that singleton. An analysis loads a sound, runs alignment and
 * track building through the singleton, and moves the resulting segments and tracks into a heap
 * object that the caller owns. The getters then read that object until MurmexFreeAnalysis deletes
 * it. Start-up and analysis turn escaping exceptions into result codes through guarded. The
 * getters and the free call refuse any object whose magic or parts are missing.
 */
#include "lipsync/api/Murmex.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "lipsync/ErrorType.h"
#include "lipsync/ResultCodes.h"
#include "lipsync/TrackManager.h"
#include "lipsync/api/MurmexAnalysisObject.h"
#include "lipsync/api/SoundFormat.h"
#include "lipsync/mapping/MappingReader.h"
#include "lipsync/util/TError.h"

using namespace lipsync;

namespace {

// Set only by a successful start-up and cleared by shutdown; while it is set, a second start-up
// answers the general-error code.
bool g_started = false;

// Indexed by the code minus kMurmexGeneralError, so the order must follow the codes from
// kMurmexGeneralError up to kMurmexInvalidConfigFile, one text per code.
constexpr const char* kTexts[] = {
    "A general Murmex library error has occurred.",
    "Murmex library startup failed.",
    "Murmex library shutdown failed.",
    "The Murmex library core data files could not be found.",
    "A NULL parameter was passed (inappropriately) to a Murmex library routine.",
    "An invalid parameter was passed to a Murmex library routine.",
    "An invalid analysis object was passed to a Murmex library routine.",
    "Murmex library could not allocate enough memory.",
    "Murmex library analysis failed.",
    "An invalid index was passed to a Murmex library routine.",
    "An invalid time value was passed to a Murmex library routine.",
    "Murmex library encountered an internal error.  Please notify Oscula.",
    "Murmex library could not open the specified file.",
    "Murmex library could not load the sound file.",
    "A Murmex library startup routine should have been called previously.",
    "The specified configuration file is in an invalid format.",
};

// Valid only with the magic set and audio, segments and tracks all present; the mapping may be
// empty, as it is after an analysis with the built-in mapping. The pointer itself must not be
// null.
bool valid(const MurmexAnalysis* a) { return a->magic == kMurmexAnalysisMagic && a->audio && a->segments && a->tracks; }

// Checks shared by the getters: 0 or the code to answer.
int32_t check(const MurmexAnalysis* a, const void* out) {
    // Null is tested before the object is read, so a null analysis answers the null-parameter code
    // rather than the invalid-analysis one.
    if (!a || !out) return kMurmexNullParameter;
    if (!valid(a)) return kMurmexInvalidAnalysis;
    return 0;
}

int32_t checkSegment(const MurmexAnalysis* a, int32_t index) {
    // Valid indices run from 0 to count - 1: with 5 segments, both -1 and 5 answer the
    // invalid-index code.
    return index < 0 || index >= a->segments->GetCount() ? kMurmexInvalidIndex : 0;
}

int32_t checkTarget(const MurmexAnalysis* a, int32_t target) {
    // Track 0 is not exposed, because target t reads track t + 1. With 16 tracks the bound is 16 -
    // 2 = 14, so targets 0 to 14 are valid. With one track or none the bound is negative and every
    // target is refused.
    return target < 0 || target > static_cast<int32_t>(a->tracks->size()) - 2 ? kMurmexInvalidIndex : 0;
}

// Shared by the start-time and end-time getters. Segment times are held in milliseconds and handed
// out in seconds, so a start of 500 becomes 0.5.
int32_t segmentTime(MurmexAnalysis* a, int32_t index, double* seconds, bool start) {
    if (int32_t c = check(a, seconds)) return c;
    if (int32_t c = checkSegment(a, index)) return c;
    const PhonemeSegment& s = a->segments->GetSegment(index);
    *seconds = (start ? s.GetStart() : s.GetEnd()) * 0.001;
    return 0;
}

// Applies to the loaded audio the same limits that SoundFileRefusal applies to a header.
bool formatAccepted(const TDigitalAudio& audio) {
    return SoundFormatRefusal(audio.GetBitsPerSample(), audio.GetSampleCount(), audio.GetSampleRate()).empty();
}

// No exception may leave a plain function: the callers are C code and other libraries. What
// escapes `body` becomes `otherwise`, or the memory code for a failed allocation.
template <class Body>
int32_t guarded(int32_t otherwise, Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kMurmexOutOfMemory;
    } catch (...) {
        return otherwise;
    }
}

// The steps run in order: argument checks, header check, load, format check, data-file check,
// mapping choice, then alignment and track building. The half-built object lives in a unique_ptr,
// so any early return deletes it and leaves *result null. The object is released to the caller
// only after every step has succeeded.
int32_t analyze(MurmexAnalysis** result, const char* soundFile, const char* transcript,
                const MurmexAnalysisSettings* settings) {
    if (!result || !soundFile) return kMurmexNullParameter;
    *result = nullptr;
    std::unique_ptr<MurmexAnalysis> analysis(new (std::nothrow) MurmexAnalysis());
    if (!analysis) return kMurmexOutOfMemory;
    // The frame rate is checked before the file is touched, so a rate of 0 answers the
    // invalid-parameter code even for a file that does not exist.
    if (settings && settings->frameRate < 1) return kMurmexInvalidParameter;
    // The format is decided from the header: a file the analysis refuses is never loaded.
    if (!SoundFileRefusal(soundFile).empty()) return kMurmexCannotLoadSound;
    // An exception from the loader becomes the cannot-load code; bad_alloc becomes the memory
    // code.
    int32_t loaded = guarded(kMurmexCannotLoadSound, [&] {
        analysis->audio = std::make_unique<TDigitalAudio>(soundFile);
        return kMurmexSuccess;
    });
    if (loaded != kMurmexSuccess) return loaded;
    // The format is checked again on the loaded audio, not only on its header.
    if (!formatAccepted(*analysis->audio)) return kMurmexCannotLoadSound;
    TrackManager& manager = TrackManager::Instance();
    // The files are checked on every analysis, not only at start-up, so a file removed after
    // start-up fails here with the data-files code.
    if (!manager.DataFiles().AllExist()) return kMurmexDataFilesMissing;
    // The magic is set only once audio is present; any later failure still deletes the object
    // through the unique_ptr.
    analysis->magic = kMurmexAnalysisMagic;
    // The onset flag lives in the singleton and is set anew by each analysis, so one analysis's
    // flag never carries over to the next.
    manager.SetOnsetFlag(settings && settings->onsetFlag != 0);
    if (settings && settings->mappingPath) {
        int32_t id = 0;
        int32_t code = ReadSpeechTargetMapping(&analysis->mapping, &id, settings->mappingPath, manager.Mappings());
        // The reader's own code, such as the invalid-config-file code for a malformed file, is
        // returned unchanged.
        if (code != 0) return code;
    } else if (manager.Mappings().SelectDefault() != 0) {
        return kMurmexAnalysisFailed;
    }
    // Alignment and track building run on the shared singleton. Their results go into new lists
    // owned by this object, which is why calls must come one at a time.
    int32_t passes = guarded(kMurmexAnalysisFailed, [&] {
        // A pass that fails (alignment or track building) fails the analysis rather than
        // giving an analysis without phonemes.
        if (manager.SetInput(analysis->audio.get(), transcript ? transcript : "") != 0) return kMurmexAnalysisFailed;
        if (manager.BuildSpeechTargetTracks() != 0) return kMurmexAnalysisFailed;
        analysis->tracks = std::make_unique<SpeechTargetTrackList>(manager.Tracks());
        analysis->segments = std::make_unique<PhonemeSegmentList>(manager.Segments());
        return kMurmexSuccess;
    });
    if (passes != kMurmexSuccess) return passes;
    *result = analysis.release();
    return kMurmexSuccess;
}

}  // namespace

extern "C" {

// The folder is set before the existence check, so a failed start-up still leaves the singleton
// pointing at the given folder while g_started stays false.
int32_t MurmexStartupLibrary(const char* dataFolder) {
    if (!dataFolder) return kMurmexNullParameter;
    // A start-up while already started is refused without touching the folder.
    if (g_started) return kMurmexGeneralError;
    return guarded(kMurmexStartupFailed, [&] {
        TrackManager& manager = TrackManager::Instance();
        manager.DataFiles().SetFolder(dataFolder);
        if (!manager.DataFiles().AllExist()) {
            // Cleared explicitly so that a failure leaves the library not started and a later call
            // may try again.
            g_started = false;
            return kMurmexStartupFailed;
        }
        g_started = true;
        return kMurmexSuccess;
    });
}

// Clears only the started flag; the data folder set on the singleton stays as it was.
int32_t MurmexShutdownLibrary() {
    g_started = false;
    return kMurmexSuccess;
}

int32_t MurmexAnalyzeSoundFile(MurmexAnalysis** result, const char* soundFile, const char* transcript,
                               const MurmexAnalysisSettings* settings) {
    // The internal-error code covers any exception that escapes analyze itself.
    return guarded(kMurmexInternalError, [&] { return analyze(result, soundFile, transcript, settings); });
}

int32_t MurmexFreeAnalysis(MurmexAnalysis** analysis) {
    if (!analysis) return kMurmexNullParameter;
    // A null *analysis answers the invalid-analysis code; this is what a second free sees after
    // the first free set the pointer to null.
    if (!*analysis || !valid(*analysis)) return kMurmexInvalidAnalysis;
    (*analysis)->magic = 0;
    delete *analysis;
    *analysis = nullptr;
    return kMurmexSuccess;
}

int32_t MurmexGetErrorString(int32_t code, int32_t bufferLength, char* buffer) {
    const char* text = nullptr;
    if (code == 0)
        text = "Success (no error).";
    else if (code >= kMurmexGeneralError && code <= kMurmexInvalidConfigFile)
        text = kTexts[code - kMurmexGeneralError];
    // The code and the length are checked before the buffer, so an unknown code with a null buffer
    // answers invalid-parameter, not null-parameter.
    if (!text || bufferLength < 1) return kMurmexInvalidParameter;
    if (!buffer) return kMurmexNullParameter;
    // At most bufferLength - 1 characters are copied and the text is always terminated: with a
    // length of 10, nine characters fit; with a length of 1, only the terminator does.
    size_t n = std::min(std::strlen(text), static_cast<size_t>(bufferLength - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return kMurmexSuccess;
}

int32_t MurmexGetNumPhonemes(MurmexAnalysis* analysis, int32_t* count) {
    if (int32_t c = check(analysis, count)) return c;
    *count = analysis->segments->GetCount();
    return 0;
}

int32_t MurmexGetPhonemeId(MurmexAnalysis* analysis, int32_t index, int32_t* id) {
    if (int32_t c = check(analysis, id)) return c;
    if (int32_t c = checkSegment(analysis, index)) return c;
    int32_t value = analysis->segments->GetSegment(index).GetPhonemeId();
    // Only ids 0 to 40 are handed out; a segment with any other id answers the internal-error
    // code.
    if (value < 0 || value > 40) return kMurmexInternalError;
    *id = value;
    return 0;
}

int32_t MurmexGetPhonemeStartTime(MurmexAnalysis* analysis, int32_t index, double* seconds) {
    return segmentTime(analysis, index, seconds, true);
}

int32_t MurmexGetPhonemeEndTime(MurmexAnalysis* analysis, int32_t index, double* seconds) {
    return segmentTime(analysis, index, seconds, false);
}

// The target count is the track count less one, matching the offset used in checkTarget.
int32_t MurmexGetNumSpeechTargets(MurmexAnalysis* analysis, int32_t* count) {
    if (int32_t c = check(analysis, count)) return c;
    *count = static_cast<int32_t>(analysis->tracks->size()) - 1;
    return 0;
}

int32_t MurmexGetNumSpeechTargetKeys(MurmexAnalysis* analysis, int32_t target, int32_t* count) {
    if (int32_t c = check(analysis, count)) return c;
    // The key count is read from track target + 1, for the same reason.
    if (int32_t c = checkTarget(analysis, target)) return c;
    *count = (*analysis->tracks)[static_cast<size_t>(target) + 1].curve.GetCount();
    return 0;
}

int32_t MurmexGetSpeechTargetKey(MurmexAnalysis* analysis, int32_t target, int32_t key, double* time, double* value,
                                 double* inSlope, double* outSlope) {
    // Every output pointer is tested up front, so nothing is written when any of them is null.
    if (!analysis || !time || !value || !inSlope || !outSlope) return kMurmexNullParameter;
    if (!valid(analysis)) return kMurmexInvalidAnalysis;
    if (int32_t c = checkTarget(analysis, target)) return c;
    const KeyCurve& curve = (*analysis->tracks)[static_cast<size_t>(target) + 1].curve;
    // Key times are also held in milliseconds and are returned in seconds.
    if (key < 0 || key >= curve.GetCount()) return kMurmexInvalidIndex;
    *time = curve.Key(key).GetTime() * 0.001;
    *value = curve.Key(key).GetValue();
    // Any exception from the slope calculation answers the invalid-index code; time and value have
    // already been written by then.
    try {
        *inSlope = curve.InSlope(key);
        *outSlope = curve.OutSlope(key);
    } catch (...) {
        return kMurmexInvalidIndex;
    }
    return 0;
}

}  // extern "C"
