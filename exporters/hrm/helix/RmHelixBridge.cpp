/*
 * Runs a Helix-style producer job over the FFmpeg movie writer. CreateJob opens a job and clears
 * any earlier cancel; each set-up call succeeds only while a job is open and stores its value for
 * later. StartEncoding opens the input, either through an opener or from an AVI file, builds rm
 * settings from the chosen audience and writes the destination on the calling thread, sending each
 * percent to OnJobProgress. Every failure stores a message for LastError and returns 0. Shutdown
 * closes the job, so set-up calls fail again until the next CreateJob.
 */
#include "exporters/hrm/helix/RmHelixBridge.h"

#include <sys/stat.h>

#include "exporters/rmbridge/engine/BuildEngine.h"
#include "platform/media/MovieWriter.h"

using platform::media::MovieWriter;

CRmHelixBridge::~CRmHelixBridge() = default;

// Always returns 0, so that callers can write return fail(...).
int CRmHelixBridge::fail(const std::string& why) {
    m_strError = why;
    return 0;
}

int CRmHelixBridge::SetupDLLPaths() {
    // Needs the rm muxer and at least one of rv20 and rv10; StartEncoding picks between those two
    // encoders.
    if (!MovieWriter::HasMuxer("rm") || !(MovieWriter::HasEncoder("rv20") || MovieWriter::HasEncoder("rv10")))
        return fail("no RealMedia muxer or RealVideo encoder in this FFmpeg");
    return 1;
}

int CRmHelixBridge::CreateJob(unsigned audience) {
    // The index is unsigned, so a negative int given by a caller wraps to a huge value and fails
    // here as well.
    if (audience >= static_cast<unsigned>(rmbe::kAudiences)) return fail("no target audience " + std::to_string(audience));
    m_nAudience = audience;
    m_bJob = true;
    // The cancel is reset for each job, so a cancel left over from an earlier job does not stop
    // this one.
    m_bCancel = false;
    return 1;
}

int CRmHelixBridge::SetupInput(const char* file) {
    struct stat st {};
    if (!m_bJob || !file || ::stat(file, &st) != 0 || !S_ISREG(st.st_mode)) return fail("no input file");
    m_strInput = file;
    // A file input and an opener exclude each other: setting one clears the other.
    m_openInput = nullptr;
    return 1;
}

int CRmHelixBridge::SetupInputSource(platform::media::MovieSourceOpener open) {
    if (!m_bJob || !open) return fail("no input");
    m_openInput = std::move(open);
    m_strInput.clear();
    return 1;
}

int CRmHelixBridge::SetupPrefilters() { return m_bJob ? 1 : 0; }

int CRmHelixBridge::SetupDestination(const char* file) {
    if (!m_bJob || !file || !*file) return fail("no destination");
    std::string folder = file;
    const size_t slash = folder.find_last_of('/');
    // The destination's folder: "a/b/out.rm" gives "a/b", "/out.rm" gives "/" (the slash is at 0,
    // and max keeps 1 character), and "out.rm" gives ".".
    folder = slash == std::string::npos ? "." : folder.substr(0, std::max<size_t>(slash, 1));
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail("no folder '" + folder + "'");
    m_strDestination = file;
    return 1;
}

int CRmHelixBridge::SetupMediaProfile() { return m_bJob ? 1 : 0; }
int CRmHelixBridge::SetupAudiences() { return m_bJob ? 1 : 0; }

int CRmHelixBridge::SetupJob(const char* title, const char* second, const char* third) {
    if (!m_bJob) return 0;
    m_strTitle = title ? title : "";
    m_strAuthor = second ? second : "";
    m_strCopyright = third ? third : "";
    return 1;
}

int CRmHelixBridge::StartEncoding() {
    // Needs an open job, an input of either kind and a destination.
    if (!m_bJob || (m_strInput.empty() && !m_openInput) || m_strDestination.empty())
        return fail("the job is not set up");
    std::string why;
    auto source = m_openInput ? m_openInput(&why) : platform::media::OpenAviMovieSource(m_strInput, &why);
    if (!source) return fail(why);
    const rmbe::Audience& a = rmbe::AudienceAt(static_cast<int>(m_nAudience));
    platform::media::MovieSettings s;
    s.container = "rm";
    // Prefers rv20 and falls back to rv10, the same pair that SetupDLLPaths accepts.
    s.videoCodec = MovieWriter::HasEncoder("rv20") ? "rv20" : "rv10";
    s.videoBitRate = a.videoBitRate;
    s.audioCodec = a.audioCodec;
    s.audioBitRate = a.audioBitRate;
    s.metadata = {{"title", m_strTitle}, {"author", m_strAuthor}, {"copyright", m_strCopyright}};
    OnJobStart();
    MovieWriter writer;
    // Returning false stops the writer once CancelEncoding has set the flag, which can happen
    // inside OnJobProgress itself; the flag is atomic, so another thread may set it too.
    writer.SetProgress([this](int p) {
        OnJobProgress(p);
        return !m_bCancel;
    });
    // On a failure or a cancel, OnJobDone is not sent.
    if (!writer.Write(*source, s, m_strDestination, &why)) return fail(why);
    OnJobDone();
    return 1;
}

// Without an open job there is nothing to cancel, and the call returns 0.
int CRmHelixBridge::CancelEncoding() {
    if (!m_bJob) return 0;
    m_bCancel = true;
    return 1;
}

// Only the job flag is cleared; the stored input, destination and metadata remain until they are
// replaced.
int CRmHelixBridge::Shutdown() {
    m_bJob = false;
    return 1;
}

int CRmHelixBridge::OnJobProgress(int) { return 1; }
int CRmHelixBridge::OnAnalysis(int) { return 1; }
int CRmHelixBridge::OnJobStart() { return 1; }
int CRmHelixBridge::OnJobDone() { return 1; }
