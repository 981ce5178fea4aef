/*
 * Implements the state shared by the converting exporters. Settings is copied as it is, but each
 * object owns its own CAviStageProgress bound to its own m_s.progress. Copies and assignments
 * therefore re-register their AVI sink with that stage. Calls run SetupWorkingDirectory and
 * SetMediaInfo first, then CheckSpace or Begin, which take the working folder from the output when
 * none was set, then CheckMaterial and Material.
 */
#include "exporters/stage/ConvertingExport.h"

#include <algorithm>

#include "common/DigitHelper.h"

ConvertingExport::ConvertingExport(int span, const char* tempName, SpaceRule rule)
    : m_s{span, tempName, rule, {}, {}, {}, {}, 0, nullptr},
      m_pStage(std::make_unique<CAviStageProgress>(&m_s.progress, 0, span)) {
    m_AviSink.RegistProgress(m_pStage.get());
}

ConvertingExport::ConvertingExport(const ConvertingExport& o)
    : m_s(o.m_s), m_AviSink(o.m_AviSink), m_pStage(std::make_unique<CAviStageProgress>(&m_s.progress, 0, o.m_s.span)) {
    m_AviSink.RegistProgress(m_pStage.get());
}

ConvertingExport& ConvertingExport::operator=(const ConvertingExport& o) {
    if (this != &o) {
        m_s = o.m_s;
        m_AviSink = o.m_AviSink;
        // The copied sink was registered with the other object's stage, so it is pointed back at
        // ours.
        m_AviSink.RegistProgress(m_pStage.get());
        m_pStage->SetSpan(0, m_s.span);
    }
    return *this;
}

ConvertingExport::~ConvertingExport() = default;

void ConvertingExport::SetupWorkingDirectory(const char* path, int deleteSources) {
    if (path) m_s.workDir = WorkFolderOf(path);
    // The frame pass never deletes: the sources go once the movie itself is in place.
    m_AviSink.SetupWorkingDirectory(path, 0);
    m_s.deleteSources = deleteSources;
}

int ConvertingExport::SetMediaInfo(MEDIAINFO* info) {
    if (!info) return 1;
    m_s.media = *info;
    ForwardMediaInfo(m_AviSink, *info);
    m_s.frames = info->lpszFrameName ? info->lpszFrameName : "";
    m_s.wave = info->lpszWaveName ? info->lpszWaveName : "";
    return 1;
}

MEDIASPACEINFO ConvertingExport::CheckSpace(const char* output) {
    if (!output) return MEDIASPACEINFO{};
    if (m_s.workDir.empty()) SetupWorkingDirectory(output, m_s.deleteSources);
    return ConverterSpace(m_AviSink, m_s.media, m_s.workDir, OutputFolderOf(output), m_s.tempName, m_s.rule);
}

bool ConvertingExport::Begin(ConvertStage& stage, const char* output, std::string* why) {
    if (m_s.workDir.empty()) SetupWorkingDirectory(output, m_s.deleteSources);
    return stage.Begin(m_s.media, m_s.workDir, output, why);
}

bool ConvertingExport::CheckMaterial(void* owner, std::string* why) {
    // Resets the scaling to the frame span before each pass.
    m_pStage->SetSpan(0, m_s.span);
    if (m_AviSink.CheckSources(owner)) return true;
    if (why) *why = m_AviSink.ErrorText();
    return false;
}

platform::media::MovieSourceOpener ConvertingExport::Material() const {
    const std::string frames = m_s.frames, wave = m_s.wave;
    const int count = m_s.media.nFrameCount;
    // A negative frame rate is clamped to 0 before the unsigned cast.
    const uint32_t rate = static_cast<uint32_t>(std::max(m_s.media.nFrameRate, 0));
    // The lambda captures copies, so the opener stays usable after this object changes or is
    // destroyed.
    return [frames, wave, count, rate](std::string* why) {
        return platform::media::OpenSequenceMovieSource([frames](int i) { return FrameFileName(frames, i); }, count,
                                                        rate, wave, why);
    };
}
