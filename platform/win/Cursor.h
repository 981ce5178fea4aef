#pragma once
// Cursors and icons: the system shapes, cursors and icons from files (.cur, .ani, .ico)
// and from resource bundles, the current cursor (readable in headless runs), drawing
// icons and window icons (WM_SETICON / WM_GETICON). HCURSOR and HICON name the same kind
// of object, as on the original platform.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/CursorFile.h"
#include "platform/win/User.h"

namespace platform::win {

inline const char* MAKEINTRESOURCE(unsigned id) { return reinterpret_cast<const char*>(uintptr_t(id & 0xFFFF)); }
inline bool IS_INTRESOURCE(const char* name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// System cursor ids.
inline constexpr unsigned OCR_NORMAL = 32512, OCR_IBEAM = 32513, OCR_WAIT = 32514, OCR_CROSS = 32515,
                          OCR_UP = 32516, OCR_SIZENWSE = 32642, OCR_SIZENESW = 32643, OCR_SIZEWE = 32644,
                          OCR_SIZENS = 32645, OCR_SIZEALL = 32646, OCR_NO = 32648, OCR_HAND = 32649,
                          OCR_APPSTARTING = 32650, OCR_HELP = 32651;
inline const char* const IDC_ARROW = MAKEINTRESOURCE(OCR_NORMAL);
inline const char* const IDC_IBEAM = MAKEINTRESOURCE(OCR_IBEAM);
inline const char* const IDC_WAIT = MAKEINTRESOURCE(OCR_WAIT);
inline const char* const IDC_CROSS = MAKEINTRESOURCE(OCR_CROSS);
inline const char* const IDC_UPARROW = MAKEINTRESOURCE(OCR_UP);
inline const char* const IDC_SIZENWSE = MAKEINTRESOURCE(OCR_SIZENWSE);
inline const char* const IDC_SIZENESW = MAKEINTRESOURCE(OCR_SIZENESW);
inline const char* const IDC_SIZEWE = MAKEINTRESOURCE(OCR_SIZEWE);
inline const char* const IDC_SIZENS = MAKEINTRESOURCE(OCR_SIZENS);
inline const char* const IDC_SIZEALL = MAKEINTRESOURCE(OCR_SIZEALL);
inline const char* const IDC_NO = MAKEINTRESOURCE(OCR_NO);
inline const char* const IDC_HAND = MAKEINTRESOURCE(OCR_HAND);
inline const char* const IDC_APPSTARTING = MAKEINTRESOURCE(OCR_APPSTARTING);
inline const char* const IDC_HELP = MAKEINTRESOURCE(OCR_HELP);
// System icon ids.
inline const char* const IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const char* const IDI_ERROR = MAKEINTRESOURCE(32513);
inline const char* const IDI_HAND = IDI_ERROR;
inline const char* const IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const char* const IDI_WARNING = MAKEINTRESOURCE(32515);
inline const char* const IDI_EXCLAMATION = IDI_WARNING;
inline const char* const IDI_INFORMATION = MAKEINTRESOURCE(32516);
inline const char* const IDI_ASTERISK = IDI_INFORMATION;

inline constexpr WPARAM ICON_SMALL = 0, ICON_BIG = 1;
inline constexpr UINT DI_MASK = 1, DI_IMAGE = 2, DI_NORMAL = 3;

// What a cursor or icon handle shows.
struct CursorShape {
    unsigned systemId = 0;  // OCR_* or an IDI_* id for system shapes, else 0
    std::string name;       // "arrow", "wait", ... or the file or resource it came from
    CursorFileImage image;
};

// NULL instance: the system shapes. Otherwise the cursor or icon of that id from the
// instance's resource bundle (see Resources.h); NULL when there is none.
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HICON LoadIcon(HINSTANCE instance, const char* name);
// NULL (and the reason in `error`) when the file cannot be read.
HCURSOR LoadCursorFromFile(const std::string& path, std::string* error = nullptr);
HICON LoadIconFromFile(const std::string& path, std::string* error = nullptr);
// An icon from the bytes of a .ico file (a module's built-in picture); `name` is what
// CursorName answers. NULL (and the reason) when the bytes are not an icon file.
HICON CreateIconFromFileBytes(std::span<const uint8_t> bytes, const std::string& name, std::string* error = nullptr);
// Handles of system shapes are shared and survive destruction.
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);

// The cursor shown (process-wide, as the presenter shows one pointer). SetCursor answers
// the previous one; NULL hides it.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
std::shared_ptr<const CursorShape> GetCursorShape(HCURSOR cursor);
// "arrow", "wait", ..., the file name of a file cursor, "" for NULL or a stale handle.
std::string CursorName(HCURSOR cursor);

// Draws the icon's (first) image at its own size, or scaled to cx x cy when nonzero.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);

}  // namespace platform::win
