#pragma once
// Resources by number. An instance handle names a set of resources: a resource library
// (a bundle folder, see platform/res/ResourceBundle.h) or a module's built-in table (the
// same text, compiled in). Strings, dialog, menu and accelerator templates, bitmaps,
// icons and cursors are looked up by id in the set the handle names; callers apply their
// own fallback from a library to their built-in table (LoadModuleString below).
#include <optional>
#include <string>
#include <string_view>

#include "platform/res/ResourceBundle.h"
#include "platform/win/Cursor.h"
#include "platform/win/Dialog.h"

namespace platform::win {

// A resource library from a bundle folder; NULL when the folder or its index cannot be
// read (the reason goes to `error`). Problems inside the bundle leave those entries out
// and are noted in the diagnostics.
HINSTANCE LoadResourceLibrary(const std::string& folder, std::string* error = nullptr);
// A module's built-in resources from text (kept for the life of the process). Files it
// names are looked up in `folder`.
HINSTANCE RegisterBuiltinResources(std::string_view text, const std::string& folder = {});
BOOL FreeResourceLibrary(HINSTANCE instance);
// The bundle behind an instance handle (null when it names none).
std::shared_ptr<const res::ResourceBundle> ResourceBundleOf(HINSTANCE instance);

// The string of that id cut to size - 1 bytes (on a UTF-8 character boundary); its
// length, 0 when missing.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);
// A module's string: from `library` unless the rule sends it to the module's own table.
std::string LoadModuleString(HINSTANCE library, HINSTANCE own, UINT id, res::StringFallback rule);

HBITMAP LoadBitmap(HINSTANCE instance, const char* name);
HMENU LoadMenu(HINSTANCE instance, const char* name);
HACCEL LoadAccelerators(HINSTANCE instance, const char* name);
// The dialog template of that id, with its style names resolved; nothing when it is
// missing or names a style, class or key that is not known.
std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE instance, const char* name);
INT_PTR DialogBoxParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);

// "WS_CHILD|BS_PUSHBUTTON|0x10" as a number; false on an unknown name.
bool ParseStyleExpression(std::string_view text, DWORD& out);

}  // namespace platform::win
