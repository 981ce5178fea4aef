#pragma once
// The Send a messenger page of QVZOMessenger: for now a plain page that says it is not built yet.
#include <memory>

#include "framework/QVZOProcBase.h"

#if defined(QVZO_MESSENGER_BUILD)
#define QVZO_MESSENGER_API __attribute__((visibility("default")))
#else
#define QVZO_MESSENGER_API
#endif

namespace modules {
class NotBuiltPanel;
}

class QVZO_MESSENGER_API CMsgMainCnt : public CQVZOProcBase {
public:
    CMsgMainCnt();
    ~CMsgMainCnt() override;

    int InitProc() override;
    int StartProc() override;
    int LeaveProc() override;
    void DeactiveProc() override;
    void ActiveProc() override;
    int DestroyProc() override;

    // The page's window while it is current; null otherwise.
    platform::win::HWND PageWindow() const;

private:
    std::unique_ptr<modules::NotBuiltPanel> panel_;
};
