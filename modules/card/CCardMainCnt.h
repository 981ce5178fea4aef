#pragma once
// The Send a card page of QVZOCard: for now a plain page that says it is not built yet.
#include <memory>

#include "framework/QVZOProcBase.h"

#if defined(QVZO_CARD_BUILD)
#define QVZO_CARD_API __attribute__((visibility("default")))
#else
#define QVZO_CARD_API
#endif

namespace modules {
class NotBuiltPanel;
}

class QVZO_CARD_API CCardMainCnt : public CQVZOProcBase {
public:
    CCardMainCnt();
    ~CCardMainCnt() override;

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
