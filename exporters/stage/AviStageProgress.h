#pragma once
#include "common/ProgressInterface.h"

// The progress interface that a converting exporter registers with its embedded AVI
// exporter: the AVI pass's percent p reaches the exporter's own caller as
// p x span / 100 + base; statuses and errors go through unchanged.
class CAviStageProgress : public CProgressInterface {
public:
    // Where the caller's progress goes: the owner's registered interface, read at each
    // call (it may be registered after construction).
    explicit CAviStageProgress(CProgressInterface* const* owner, int base = 0, int span = 60)
        : m_ppOwner(owner), m_nBase(base), m_nSpan(span) {}

    void SetSpan(int base, int span) {
        m_nBase = base;
        m_nSpan = span;
    }

    int OnProgress(int percent) override;
    int OnStatus(int code) override;
    int OnFramesDone() override { return 1; }
    void OnFinish(int) override {}
    int OnChooseOption(int*) override { return 1; }
    void OnError(int code) override;

private:
    CProgressInterface* const* m_ppOwner;
    int m_nBase, m_nSpan;
};
