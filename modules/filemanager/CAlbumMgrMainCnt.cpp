#include "modules/filemanager/CAlbumMgrMainCnt.h"

#include "modules/placeholder/NotBuiltPanel.h"

CAlbumMgrMainCnt::CAlbumMgrMainCnt() : panel_(std::make_unique<modules::NotBuiltPanel>("File manager")) {}

CAlbumMgrMainCnt::~CAlbumMgrMainCnt() = default;

int CAlbumMgrMainCnt::InitProc() { return 1; }

int CAlbumMgrMainCnt::StartProc() { return panel_->Create(GetMainHWND()) ? 1 : 0; }

int CAlbumMgrMainCnt::LeaveProc() { return 1; }

void CAlbumMgrMainCnt::DeactiveProc() { panel_->Destroy(); }

void CAlbumMgrMainCnt::ActiveProc() { panel_->Show(true); }

int CAlbumMgrMainCnt::DestroyProc() {
    panel_->Destroy();
    return 1;
}

platform::win::HWND CAlbumMgrMainCnt::PageWindow() const { return panel_->window(); }
