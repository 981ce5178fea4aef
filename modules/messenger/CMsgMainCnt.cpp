#include "modules/messenger/CMsgMainCnt.h"

#include "modules/placeholder/NotBuiltPanel.h"

CMsgMainCnt::CMsgMainCnt() : panel_(std::make_unique<modules::NotBuiltPanel>("Send a messenger")) {}

CMsgMainCnt::~CMsgMainCnt() = default;

int CMsgMainCnt::InitProc() { return 1; }

int CMsgMainCnt::StartProc() { return panel_->Create(GetMainHWND()) ? 1 : 0; }

int CMsgMainCnt::LeaveProc() { return 1; }

void CMsgMainCnt::DeactiveProc() { panel_->Destroy(); }

void CMsgMainCnt::ActiveProc() { panel_->Show(true); }

int CMsgMainCnt::DestroyProc() {
    panel_->Destroy();
    return 1;
}

platform::win::HWND CMsgMainCnt::PageWindow() const { return panel_->window(); }
