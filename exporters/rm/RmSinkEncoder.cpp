/*
 * Forwards the bridge's progress to the exporter's caller as a percentage. A refused report sets
 * the exporter's cancel flag, which the bridge then sees as a zero return.
 */
#include "exporters/rm/RmSinkEncoder.h"

#include "exporters/rm/RmSink.h"

int CRmSinkEncoder::OnProgress(int current, int total) {
    CProgressInterface* progress = m_pSink->Progress();
    if (!progress) return 1;
    if (!progress->ReportProgress(total ? current * 100 / total : 0)) m_pSink->m_bCancelled = 1;
    return m_pSink->m_bCancelled ? 0 : 1;
}

int CRmSinkEncoder::OnError(int) { return 1; }
