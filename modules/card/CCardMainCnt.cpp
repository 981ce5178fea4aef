#include "modules/card/CCardMainCnt.h"

#include "modules/placeholder/NotBuiltPanel.h"

CCardMainCnt::CCardMainCnt() : panel_(std::make_unique<modules::NotBuiltPanel>("Send a card")) {}

CCardMainCnt::~CCardMainCnt() = default;

int CCardMainCnt::InitProc() { return 1; }

int CCardMainCnt::StartProc() { return panel_->Create(GetMainHWND()) ? 1 : 0; }

int CCardMainCnt::LeaveProc() { return 1; }

void CCardMainCnt::DeactiveProc() { panel_->Destroy(); }

void CCardMainCnt::ActiveProc() { panel_->Show(true); }

int CCardMainCnt::DestroyProc() {
    panel_->Destroy();
    return 1;
}

platform::win::HWND CCardMainCnt::PageWindow() const { return panel_->window(); }
