#pragma once
// The call-backs a module page takes from its album host window, its text toolbar and its
// edit boxes. Every operation does nothing unless a page overrides it.
#include "platform/win/WinTypes.h"

class CInterface {
public:
    virtual ~CInterface() = default;
    // ---- album
    virtual void SelectCategoryAlbum(const char* /*category*/) {}
    virtual void GoToInternet() {}
    virtual void DoubleClickAlbumItem(char* /*path*/) {}
    virtual void AlbumMultiSelected(int /*multi*/) {}
    virtual void AlbumNoSelected() {}
    // kind 0 model, 1 script, 2 web page.
    virtual void Launch(int /*kind*/, char* /*path*/) {}
    // ---- text toolbar and edit boxes
    virtual void FontBoldClicked() {}
    virtual void FontItalicClicked() {}
    virtual void FontUnderlineClicked() {}
    virtual void FontColorSelected() {}
    virtual void FontSizeChanged() {}
    virtual void FontNameChanged() {}
    virtual void KillEditFocus(platform::win::HWND /*lost*/, platform::win::HWND /*gained*/) {}
    virtual void EditFocus(platform::win::HWND /*window*/) {}
    virtual void EditUpdate() {}
};
