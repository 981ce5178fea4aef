#pragma once
#include "exporters/rmbridge/RmBridge.h"

class CRmSink;

// The bridge of one RmSink export: its progress reaches the exporter's caller and a cancel
// there stops the encoding; its own error codes stay inside.
class CRmSinkEncoder : public CRmBridge {
public:
    explicit CRmSinkEncoder(CRmSink* sink) : m_pSink(sink) {}
    int OnProgress(int current, int total) override;
    int OnError(int code) override;

private:
    CRmSink* m_pSink;
};
