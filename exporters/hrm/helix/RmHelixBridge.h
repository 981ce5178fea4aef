#pragma once
#include <atomic>
#include <string>

#include "platform/media/MovieSource.h"

// The Helix producer's job interface as the HRM exporter drives it: set-up steps in a
// fixed order, then StartEncoding runs the job to its end on the calling thread and sends
// the notifications (start, progress, done). The job converts an uncompressed AVI into a
// RealMedia file through the FFmpeg movie writer (rm muxer, rv20, the audience's sound).
class CRmHelixBridge {
public:
    virtual ~CRmHelixBridge();
    virtual int SetupDLLPaths();
    virtual int CreateJob(unsigned audience);
    virtual int SetupInput(const char* file);
    // The job's input opened when the encoding starts, in place of an AVI file.
    int SetupInputSource(platform::media::MovieSourceOpener open);
    virtual int SetupPrefilters();
    virtual int SetupDestination(const char* file);
    virtual int SetupMediaProfile();
    virtual int SetupAudiences();
    virtual int SetupJob(const char* title, const char* second, const char* third);
    virtual int StartEncoding();
    virtual int CancelEncoding();
    virtual int Shutdown();
    // Notifications; the bases answer 1.
    virtual int OnJobProgress(int percent);
    virtual int OnAnalysis(int percent);
    virtual int OnJobStart();
    virtual int OnJobDone();

    const std::string& LastError() const { return m_strError; }

private:
    int fail(const std::string& why);
    bool m_bJob = false;
    unsigned m_nAudience = 0;
    platform::media::MovieSourceOpener m_openInput;
    std::string m_strInput, m_strDestination, m_strTitle, m_strAuthor, m_strCopyright, m_strError;
    std::atomic<bool> m_bCancel{false};
};
