// Instance handles of resource libraries and built-in tables, and loading by number.
#include "platform/win/Resources.h"

#include <charconv>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/diag/Diagnostics.h"
#include "platform/win/Bmp.h"
#include "platform/win/Controls.h"
#include "platform/win/CursorInternal.h"
#include "platform/win/ImageFile.h"
#include "platform/win/Internal.h"
#include "platform/win/ListView.h"

namespace platform::win {

namespace {

// Maps instance handle values to bundles. next starts at a fixed nonzero value and only grows by
// 0x10, so each handle is new even after FreeResourceLibrary removes an earlier one.
struct Table {
    std::mutex m;
    std::map<uintptr_t, std::shared_ptr<const res::ResourceBundle>> sets;
    uintptr_t next = 0x5E0000;
};

// Built on first use; the function-local static makes that first construction thread-safe.
Table& T() {
    static Table t;
    return t;
}

// Problems are printed before the table lock is taken. The table holds a shared_ptr, so a bundle
// fetched through ResourceBundleOf stays alive after its handle is freed.
HINSTANCE Add(std::shared_ptr<const res::ResourceBundle> b) {
    for (const auto& p : b->problems()) platform::diag::Printf("resource bundle: %s (left out)\n", p.c_str());
    auto& t = T();
    std::lock_guard lock(t.m);
    uintptr_t h = t.next;
    t.next += 0x10;
    t.sets[h] = std::move(b);
    return reinterpret_cast<HINSTANCE>(h);
}

// Three forms: an integer resource whose pointer value is the id, a string "#123" giving 123, and
// anything else giving nothing. "#12a", "#" and "#70000" are rejected for trailing text, no digits
// and a value above 0xFFFF.
std::optional<uint32_t> IdOf(const char* name) {
    if (!name) return std::nullopt;
    if (IS_INTRESOURCE(name)) return uint32_t(reinterpret_cast<uintptr_t>(name));
    if (name[0] != '#') return std::nullopt;
    uint32_t v = 0;
    std::string_view s(name + 1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v > 0xFFFF) return std::nullopt;
    return v;
}

// Pairs a macro's spelling with its value, so QV_NAME(WS_CHILD) is {"WS_CHILD", DWORD(WS_CHILD)}.
#define QV_NAME(x) {#x, DWORD(x)}
// Window, control, dialog, menu and accelerator flags share one table because ParseStyleExpression
// serves all of them; LessNoCase makes lookup ignore case, so "ws_child" matches.
const std::map<std::string, DWORD, detail::LessNoCase>& StyleNames() {
    static const std::map<std::string, DWORD, detail::LessNoCase> names = {
        QV_NAME(WS_OVERLAPPED), QV_NAME(WS_POPUP), QV_NAME(WS_CHILD), QV_NAME(WS_MINIMIZE), QV_NAME(WS_VISIBLE),
        QV_NAME(WS_DISABLED), QV_NAME(WS_CLIPSIBLINGS), QV_NAME(WS_CLIPCHILDREN), QV_NAME(WS_MAXIMIZE),
        QV_NAME(WS_CAPTION), QV_NAME(WS_BORDER), QV_NAME(WS_DLGFRAME), QV_NAME(WS_VSCROLL), QV_NAME(WS_HSCROLL),
        QV_NAME(WS_SYSMENU), QV_NAME(WS_THICKFRAME), QV_NAME(WS_GROUP), QV_NAME(WS_TABSTOP), QV_NAME(WS_MINIMIZEBOX),
        QV_NAME(WS_MAXIMIZEBOX), QV_NAME(WS_OVERLAPPEDWINDOW), QV_NAME(WS_EX_DLGMODALFRAME),
        QV_NAME(WS_EX_NOPARENTNOTIFY), QV_NAME(WS_EX_TOPMOST), QV_NAME(WS_EX_ACCEPTFILES), QV_NAME(WS_EX_TRANSPARENT),
        QV_NAME(WS_EX_TOOLWINDOW), QV_NAME(WS_EX_CLIENTEDGE), QV_NAME(WS_EX_CONTROLPARENT), QV_NAME(WS_EX_APPWINDOW),
        QV_NAME(WS_EX_LAYERED), QV_NAME(WS_EX_NOACTIVATE), QV_NAME(BS_PUSHBUTTON), QV_NAME(BS_DEFPUSHBUTTON),
        QV_NAME(BS_CHECKBOX), QV_NAME(BS_AUTOCHECKBOX), QV_NAME(BS_RADIOBUTTON), QV_NAME(BS_GROUPBOX),
        QV_NAME(BS_AUTORADIOBUTTON), QV_NAME(BS_OWNERDRAW), QV_NAME(ES_LEFT), QV_NAME(ES_CENTER), QV_NAME(ES_RIGHT),
        QV_NAME(ES_MULTILINE), QV_NAME(ES_PASSWORD), QV_NAME(ES_AUTOVSCROLL), QV_NAME(ES_AUTOHSCROLL),
        QV_NAME(ES_READONLY), QV_NAME(ES_WANTRETURN), QV_NAME(ES_NUMBER), QV_NAME(SS_LEFT), QV_NAME(SS_CENTER),
        QV_NAME(SS_RIGHT), QV_NAME(SS_BITMAP), QV_NAME(SS_NOPREFIX), QV_NAME(SS_NOTIFY), QV_NAME(SS_CENTERIMAGE),
        QV_NAME(SBS_HORZ), QV_NAME(SBS_VERT), QV_NAME(PBS_SMOOTH), QV_NAME(PBS_VERTICAL), QV_NAME(DS_SETFONT),
        QV_NAME(DS_MODALFRAME), QV_NAME(DS_CENTER), QV_NAME(MF_STRING), QV_NAME(MF_ENABLED), QV_NAME(MF_GRAYED),
        QV_NAME(MF_DISABLED), QV_NAME(MF_CHECKED), QV_NAME(MF_SEPARATOR),
        QV_NAME(SS_BLACKRECT), QV_NAME(SS_GRAYRECT), QV_NAME(SS_WHITERECT), QV_NAME(SS_BLACKFRAME),
        QV_NAME(SS_GRAYFRAME), QV_NAME(SS_WHITEFRAME), QV_NAME(SS_ETCHEDHORZ), QV_NAME(SS_ETCHEDVERT),
        QV_NAME(SS_ETCHEDFRAME), QV_NAME(SS_SUNKEN), QV_NAME(LBS_NOTIFY), QV_NAME(LBS_SORT), QV_NAME(LBS_NOREDRAW),
        QV_NAME(LBS_MULTIPLESEL), QV_NAME(LBS_OWNERDRAWFIXED), QV_NAME(LBS_OWNERDRAWVARIABLE),
        QV_NAME(LBS_HASSTRINGS), QV_NAME(LBS_USETABSTOPS), QV_NAME(LBS_NOINTEGRALHEIGHT),
        QV_NAME(LBS_WANTKEYBOARDINPUT), QV_NAME(LBS_EXTENDEDSEL), QV_NAME(LBS_DISABLENOSCROLL), QV_NAME(LBS_NOSEL),
        QV_NAME(LBS_STANDARD), QV_NAME(CBS_SIMPLE), QV_NAME(CBS_DROPDOWN), QV_NAME(CBS_DROPDOWNLIST),
        QV_NAME(CBS_OWNERDRAWFIXED), QV_NAME(CBS_OWNERDRAWVARIABLE), QV_NAME(CBS_AUTOHSCROLL), QV_NAME(CBS_SORT),
        QV_NAME(CBS_HASSTRINGS), QV_NAME(CBS_NOINTEGRALHEIGHT), QV_NAME(TBS_AUTOTICKS), QV_NAME(TBS_VERT),
        QV_NAME(TBS_HORZ), QV_NAME(TBS_TOP), QV_NAME(TBS_BOTH), QV_NAME(TBS_NOTICKS), QV_NAME(TBS_NOTHUMB),
        QV_NAME(LVS_ICON), QV_NAME(LVS_REPORT), QV_NAME(LVS_SMALLICON), QV_NAME(LVS_LIST), QV_NAME(LVS_SINGLESEL),
        QV_NAME(LVS_SHOWSELALWAYS), QV_NAME(LVS_SORTASCENDING), QV_NAME(LVS_SORTDESCENDING),
        QV_NAME(LVS_SHAREIMAGELISTS), QV_NAME(LVS_NOLABELWRAP), QV_NAME(LVS_AUTOARRANGE), QV_NAME(LVS_EDITLABELS),
        QV_NAME(LVS_OWNERDRAWFIXED), QV_NAME(LVS_ALIGNLEFT), QV_NAME(LVS_NOSCROLL), QV_NAME(LVS_NOCOLUMNHEADER),
        QV_NAME(LVS_NOSORTHEADER),
        // Menu flags and accelerator flags also go by their short names.
        {"GRAYED", DWORD(MF_GRAYED)}, {"DISABLED", DWORD(MF_DISABLED)}, {"CHECKED", DWORD(MF_CHECKED)},
        QV_NAME(FVIRTKEY), QV_NAME(FNOINVERT), QV_NAME(FSHIFT), QV_NAME(FCONTROL), QV_NAME(FALT),
        {"VIRTKEY", DWORD(FVIRTKEY)}, {"NOINVERT", DWORD(FNOINVERT)}, {"SHIFT", DWORD(FSHIFT)},
        {"CONTROL", DWORD(FCONTROL)}, {"ALT", DWORD(FALT)},
    };
    return names;
}

// Key names for accelerators whose key is neither one character nor a number, such as "VK_F1";
// lookup ignores case.
const std::map<std::string, DWORD, detail::LessNoCase>& KeyNames() {
    static const std::map<std::string, DWORD, detail::LessNoCase> names = {
        QV_NAME(VK_BACK), QV_NAME(VK_TAB), QV_NAME(VK_RETURN), QV_NAME(VK_ESCAPE), QV_NAME(VK_SPACE),
        QV_NAME(VK_PRIOR), QV_NAME(VK_NEXT), QV_NAME(VK_END), QV_NAME(VK_HOME), QV_NAME(VK_LEFT), QV_NAME(VK_UP),
        QV_NAME(VK_RIGHT), QV_NAME(VK_DOWN), QV_NAME(VK_INSERT), QV_NAME(VK_DELETE), QV_NAME(VK_APPS),
        QV_NAME(VK_MULTIPLY), QV_NAME(VK_ADD), QV_NAME(VK_SUBTRACT), QV_NAME(VK_DECIMAL), QV_NAME(VK_DIVIDE),
        QV_NAME(VK_F1), QV_NAME(VK_F2), QV_NAME(VK_F3), QV_NAME(VK_F4), QV_NAME(VK_F5), QV_NAME(VK_F6),
        QV_NAME(VK_F7), QV_NAME(VK_F8), QV_NAME(VK_F9), QV_NAME(VK_F10), QV_NAME(VK_F11), QV_NAME(VK_F12),
        QV_NAME(VK_OEM_PLUS), QV_NAME(VK_OEM_COMMA), QV_NAME(VK_OEM_MINUS), QV_NAME(VK_OEM_PERIOD),
    };
    return names;
}
#undef QV_NAME

// Decimal unless it starts with 0x or 0X and has more after: "0x1F" gives 31, "42" gives 42. "0x"
// alone parses as decimal and fails on the x; a sign, an empty string or trailing text also fail.
bool ParseNumber(std::string_view s, DWORD& out) {
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2), base = 16;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// Appends items in order and recurses into popups. Flags are parsed before the kind is looked at,
// so a bad flag fails even on a separator. On failure a popup's half-built submenu is destroyed
// here, while the menu passed in is left for the caller to destroy.
bool MenuFrom(const std::vector<res::MenuRecord>& items, HMENU menu) {
    for (const auto& it : items) {
        DWORD flags = 0;
        if (!ParseStyleExpression(it.flags, flags)) return false;
        switch (it.kind) {
        case res::MenuRecord::Kind::Separator: AppendMenu(menu, MF_SEPARATOR, 0, nullptr); break;
        case res::MenuRecord::Kind::Item: AppendMenu(menu, MF_STRING | flags, UINT_PTR(it.id), it.text.c_str()); break;
        case res::MenuRecord::Kind::Popup: {
            HMENU sub = CreatePopupMenu();
            if (!MenuFrom(it.children, sub)) {
                DestroyMenu(sub);
                return false;
            }
            AppendMenu(menu, MF_POPUP | MF_STRING | flags, reinterpret_cast<UINT_PTR>(sub), it.text.c_str());
            break;
        }
        }
    }
    return true;
}

}  // namespace

// Terms between bars apply left to right, each trimmed of spaces and tabs, empty ones skipped; a
// term is tried as a number first, then as a name. "WS_VISIBLE|~WS_VISIBLE" gives 0 but
// "~WS_VISIBLE|WS_VISIBLE" gives WS_VISIBLE. Empty text gives 0 and true; on false, out holds the
// terms parsed so far.
bool ParseStyleExpression(std::string_view text, DWORD& out) {
    out = 0;
    while (!text.empty()) {
        size_t bar = text.find('|');
        std::string_view part = text.substr(0, bar);
        // With no bar left the whole rest is consumed, ending the loop after this term.
        text.remove_prefix(bar == std::string_view::npos ? text.size() : bar + 1);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        if (part.empty()) continue;
        bool negate = part.front() == '~';  // "~WS_VISIBLE" takes a bit away
        if (negate) part.remove_prefix(1);
        DWORD v = 0;
        if (!ParseNumber(part, v)) {
            auto it = StyleNames().find(std::string(part));
            if (it == StyleNames().end()) return false;
            v = it->second;
        }
        out = negate ? out & ~v : out | v;
    }
    return true;
}

// The bundle is moved into shared, read-only storage before it gets a handle.
HINSTANCE LoadResourceLibrary(const std::string& folder, std::string* error) {
    auto b = res::ResourceBundle::Open(folder, error);
    if (!b) return nullptr;
    return Add(std::make_shared<const res::ResourceBundle>(std::move(*b)));
}

HINSTANCE RegisterBuiltinResources(std::string_view text, const std::string& folder) {
    return Add(std::make_shared<const res::ResourceBundle>(res::ResourceBundle::FromText(text, folder)));
}

// Returns FALSE for a handle the table does not hold, including one already freed.
BOOL FreeResourceLibrary(HINSTANCE instance) {
    auto& t = T();
    std::lock_guard lock(t.m);
    return t.sets.erase(reinterpret_cast<uintptr_t>(instance)) ? TRUE : FALSE;
}

std::shared_ptr<const res::ResourceBundle> ResourceBundleOf(HINSTANCE instance) {
    auto& t = T();
    std::lock_guard lock(t.m);
    auto it = t.sets.find(reinterpret_cast<uintptr_t>(instance));
    return it == t.sets.end() ? nullptr : it->second;
}

namespace detail {
std::optional<std::string> BundleFilePath(HINSTANCE instance, res::FileKind kind, unsigned id) {
    auto b = ResourceBundleOf(instance);
    return b ? b->FilePath(kind, id) : std::nullopt;
}
}  // namespace detail

// Returns the bytes copied, not the string's full length. With "héllo" (é two bytes) and size 3, n
// starts at 2, which is the second byte of é, so it drops to 1 and only "h" is copied.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Cleared first so a missing string leaves an empty buffer.
    buffer[0] = 0;
    auto b = ResourceBundleOf(instance);
    const std::string* s = b ? b->String(id) : nullptr;
    if (!s) return 0;
    size_t n = std::min(s->size(), size_t(size - 1));
    while (n > 0 && n < s->size() && (uint8_t((*s)[n]) & 0xC0) == 0x80) --n;  // whole characters only
    std::memcpy(buffer, s->data(), n);
    buffer[n] = 0;
    return int(n);
}

// The library may name no bundle and is then passed as null; when own names none, kEmpty is passed
// so LookUpString always gets a bundle.
std::string LoadModuleString(HINSTANCE library, HINSTANCE own, UINT id, res::StringFallback rule) {
    auto lib = ResourceBundleOf(library);
    auto mine = ResourceBundleOf(own);
    static const res::ResourceBundle kEmpty = res::ResourceBundle::FromText("");
    return res::LookUpString(lib.get(), mine ? *mine : kEmpty, id, rule);
}

// Only numeric ids resolve, since IdOf gives nothing for other names. The file is tried with
// LoadBitmapFromFile first, then LoadImageAsBitmap; why keeps the last failure for the diagnostic.
HBITMAP LoadBitmap(HINSTANCE instance, const char* name) {
    auto id = IdOf(name);
    auto path = id ? detail::BundleFilePath(instance, res::FileKind::Bitmap, *id) : std::nullopt;
    if (!path) return nullptr;
    std::string why;
    HBITMAP bmp = LoadBitmapFromFile(*path, &why);
    if (!bmp) bmp = LoadImageAsBitmap(*path, &why);
    if (!bmp) platform::diag::Printf("bitmap %u: %s\n", *id, why.c_str());
    return bmp;
}

// The template becomes a menu from CreateMenu with popups built by MenuFrom; the only failure
// after the lookup is an unknown flag name, which destroys the half-built menu.
HMENU LoadMenu(HINSTANCE instance, const char* name) {
    auto id = IdOf(name);
    auto b = ResourceBundleOf(instance);
    const auto* items = b && id ? b->Menu(*id) : nullptr;
    if (!items) return nullptr;
    HMENU menu = CreateMenu();
    if (!MenuFrom(*items, menu)) {
        platform::diag::Printf("menu %u: unknown flag name\n", *id);
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

// Any unreadable flag or unknown key fails the whole table, and an empty template gives null
// without creating one.
HACCEL LoadAccelerators(HINSTANCE instance, const char* name) {
    auto id = IdOf(name);
    auto b = ResourceBundleOf(instance);
    const auto* keys = b && id ? b->Accelerators(*id) : nullptr;
    if (!keys || keys->empty()) return nullptr;
    std::vector<ACCEL> table;
    for (const auto& k : *keys) {
        DWORD flags = 0, key = 0;
        if (!ParseStyleExpression(k.flags, flags)) return nullptr;
        // One character is taken as its byte, so "5" is 0x35, not the number 5; with FVIRTKEY, "a"
        // becomes 'A'.
        if (k.key.size() == 1) {
            key = uint8_t(k.key[0]);
            // A virtual key names the key, not the character: letters go upper case.
            if ((flags & FVIRTKEY) && key >= 'a' && key <= 'z') key -= 'a' - 'A';
        } else if (!ParseNumber(k.key, key)) {
            // Longer text is tried as a number ("0x70") before the key-name table.
            auto it = KeyNames().find(k.key);
            if (it == KeyNames().end()) return nullptr;
            key = it->second;
        }
        if (key > 0xFFFF) return nullptr;
        // Flags are cut to a byte and key and command to 16 bits to fit ACCEL.
        table.push_back({BYTE(flags), WORD(key), WORD(k.command)});
    }
    return CreateAcceleratorTable(table.data(), int(table.size()));
}

// Any style that fails to parse makes the whole template fail. An empty dialog style keeps
// DialogTemplate's default style, while an empty exStyle parses to 0.
std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE instance, const char* name) {
    auto id = IdOf(name);
    auto b = ResourceBundleOf(instance);
    const res::DialogRecord* d = b && id ? b->Dialog(*id) : nullptr;
    if (!d) return std::nullopt;
    DialogTemplate t;
    if (!d->style.empty() && !ParseStyleExpression(d->style, t.style)) return std::nullopt;
    if (!ParseStyleExpression(d->exStyle, t.exStyle)) return std::nullopt;
    t.x = d->x, t.y = d->y, t.cx = d->cx, t.cy = d->cy;
    t.title = d->caption;
    t.fontName = d->fontName;
    t.pointSize = d->pointSize;
    for (const auto& c : d->controls) {
        DialogItem it;
        it.className = c.className;
        it.text = c.text;
        // A negative control id is stored as 0xFFFF.
        it.id = c.id < 0 ? 0xFFFF : c.id;
        it.x = c.x, it.y = c.y, it.cx = c.cx, it.cy = c.cy;
        if (!ParseStyleExpression(c.style, it.style) || !ParseStyleExpression(c.exStyle, it.exStyle)) return std::nullopt;
        // Controls are visible by default. The parser's ~ only clears bits set earlier in the same
        // text, so "~WS_VISIBLE" alone parses to 0; the search on the text is what removes the
        // default bit.
        it.style |= WS_VISIBLE;
        if (c.style.find("~WS_VISIBLE") != std::string::npos) it.style &= ~WS_VISIBLE;
        t.items.push_back(std::move(it));
    }
    return t;
}

INT_PTR DialogBoxParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
    auto t = FindDialogTemplate(instance, name);
    // -1 when the template is missing or does not parse.
    return t ? DialogBoxIndirectParam(instance, *t, owner, proc, param) : -1;
}

HWND CreateDialogParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
    auto t = FindDialogTemplate(instance, name);
    return t ? CreateDialogIndirectParam(instance, *t, owner, proc, param) : nullptr;
}

}  // namespace platform::win
