// Reading resource bundles and the string fallback rules.
#include "platform/res/ResourceBundle.h"

#include <charconv>
#include <filesystem>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

namespace platform::res {

namespace {

// A trailing carriage return is stripped too, so lines ending in CRLF parse the same as LF lines.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return platform::io::EqualsNoCase(std::string(a), std::string(b));
}

// Succeeds only when the whole trimmed text is a decimal integer within [min, max]; "12x" fails
// because from_chars stops at the x. On failure out is left unchanged.
bool ParseInt(std::string_view s, long min, long max, int& out) {
    s = Trim(s);
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
    out = int(v);
    return true;
}

// Ids for strings, files and templates are limited to 0..65535.
bool ParseId(std::string_view s, uint32_t& out) {
    int v;
    if (!ParseInt(s, 0, 65535, v)) return false;
    out = uint32_t(v);
    return true;
}

// Splits off `count` comma-separated fields; the remainder (commas included) is the last.
bool SplitFields(std::string_view s, size_t count, std::vector<std::string_view>& out) {
    out.clear();
    // count-1 commas are consumed; with count 3, "a, b, c, d" gives "a", "b" and "c, d", and a
    // value with too few commas returns false.
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t comma = s.find(',');
        if (comma == std::string_view::npos) return false;
        out.push_back(Trim(s.substr(0, comma)));
        s.remove_prefix(comma + 1);
    }
    out.push_back(Trim(s));
    return true;
}

// Strips one pair of enclosing quotes, then decodes only \n, \t and \\. Any other backslash,
// including a final lone one, is kept as written, so "\q" stays "\q".
std::string Unquote(std::string_view v) {
    v = Trim(v);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[i + 1];
            if (n == 'n' || n == 't' || n == '\\') {
                out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += v[i];
    }
    return out;
}

// A relative name that stays inside the bundle folder.
bool SafeRelativeName(const std::string& name) {
    // Rejects absolute names: a leading slash or backslash, or a drive colon as the second
    // character.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return false;
    std::string native = platform::io::ToNativeSeparators(name);
    // Any ".." component rejects the name, whichever separator it was written with.
    for (const auto& part : std::filesystem::path(native)) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

// Parses the bundle's line-based index text into the bundle's maps. Strings and file names are
// stored entry by entry as they are read. Dialog, menu and accelerator templates are built in the
// members below and stored only when their section ends without problems.
class BundleParser {
public:
    BundleParser(ResourceBundle& b, std::string origin) : b_(b), origin_(std::move(origin)) {}

    void Run(std::string_view text) {
        // The last line is processed even without a trailing newline, and lineNo_ counts blank and
        // comment lines so that messages point at the real line.
        while (!text.empty()) {
            size_t nl = text.find('\n');
            std::string_view line = text.substr(0, nl);
            text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
            ++lineNo_;
            line = Trim(line);
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            if (line.front() == '[') {
                // Ending the previous section first stores the template it was building before the
                // next one starts.
                EndSection();
                BeginSection(line);
                continue;
            }
            size_t eq = line.find('=');
            if (eq == std::string_view::npos) {
                Problem("line without '='");
                continue;
            }
            Entry(Trim(line.substr(0, eq)), line.substr(eq + 1));
        }
        // Stores the final section at the end of the text.
        EndSection();
    }

private:
    enum class Section { None, Skip, Strings, Files, Dialog, Menu, Accelerators };

    // In a template section any problem marks the whole template bad, so it is dropped. In strings
    // or files sections only the offending entry is lost.
    void Problem(const std::string& what) {
        b_.problems_.push_back(origin_ + ":" + std::to_string(lineNo_) + ": " + what);
        if (section_ == Section::Dialog || section_ == Section::Menu || section_ == Section::Accelerators) bad_ = true;
    }

    void BeginSection(std::string_view line) {
        // Starting as Skip means that a header which fails below makes the section's entries be
        // ignored silently until the next header.
        section_ = Section::Skip;
        bad_ = false;
        if (line.back() != ']') return Problem("section header without ']'");
        std::string_view name = Trim(line.substr(1, line.size() - 2));
        size_t space = name.find_first_of(" \t");
        std::string_view word = name.substr(0, space);
        std::string_view arg = space == std::string_view::npos ? std::string_view() : Trim(name.substr(space));
        // Headers with no argument name the strings or file sections; headers with an argument
        // name a template. "[Strings 5]" therefore takes the template path and is reported as
        // unknown.
        if (arg.empty()) {
            if (EqualNoCase(word, "Strings")) section_ = Section::Strings;
            else if (EqualNoCase(word, "Bitmaps")) section_ = Section::Files, kind_ = FileKind::Bitmap;
            else if (EqualNoCase(word, "Icons")) section_ = Section::Files, kind_ = FileKind::Icon;
            else if (EqualNoCase(word, "Cursors")) section_ = Section::Files, kind_ = FileKind::Cursor;
            else Problem("unknown section '" + std::string(name) + "'");
            return;
        }
        Section s = EqualNoCase(word, "Dialog")         ? Section::Dialog
                    : EqualNoCase(word, "Menu")         ? Section::Menu
                    : EqualNoCase(word, "Accelerators") ? Section::Accelerators
                                                        : Section::Skip;
        if (s == Section::Skip) return Problem("unknown section '" + std::string(name) + "'");
        if (!ParseId(arg, id_)) return Problem("bad template number '" + std::string(arg) + "'");
        bool taken = (s == Section::Dialog && b_.dialogs_.count(id_)) || (s == Section::Menu && b_.menus_.count(id_)) ||
                     (s == Section::Accelerators && b_.accelerators_.count(id_));
        // A duplicate template leaves section_ at Skip, so the first one is kept and all the
        // entries of the second are ignored.
        if (taken) return Problem("template " + std::to_string(id_) + " given twice; the first is kept");
        section_ = s;
        dialog_ = DialogRecord{};
        menu_.clear();
        // menu_ starts with a single root record; the root's children become the menu bar.
        menu_.emplace_back();
        accel_.clear();
    }

    void EndSection() {
        if (!bad_) {
            if (section_ == Section::Dialog) b_.dialogs_[id_] = std::move(dialog_);
            if (section_ == Section::Menu) {
                // A popup still open at the end of the section rejects the menu.
                if (menu_.size() != 1) {
                    Problem("menu " + std::to_string(id_) + ": popup without end");
                } else {
                    b_.menus_[id_] = std::move(menu_.front().children);
                }
            }
            if (section_ == Section::Accelerators) b_.accelerators_[id_] = std::move(accel_);
        }
        // Between sections, entries are reported as being outside a section.
        section_ = Section::None;
        bad_ = false;
    }

    void Entry(std::string_view key, std::string_view value) {
        switch (section_) {
        case Section::None: return Problem("entry outside a section");
        case Section::Skip: return;
        case Section::Strings:
        case Section::Files: {
            uint32_t id;
            if (!ParseId(key, id)) return Problem("bad id '" + std::string(key) + "'");
            std::string text = Unquote(value);
            if (section_ == Section::Strings) {
                // emplace never overwrites, so the first string given for an id wins.
                if (!b_.strings_.emplace(id, std::move(text)).second) Problem("string " + std::to_string(id) + " given twice");
                return;
            }
            if (!SafeRelativeName(text)) return Problem("file name '" + text + "' leaves the bundle folder");
            // files_ holds one map per FileKind, indexed by the enum's value.
            if (!b_.files_[int(kind_)].emplace(id, std::move(text)).second) Problem("id " + std::to_string(id) + " given twice");
            return;
        }
        case Section::Dialog: return DialogEntry(key, value);
        case Section::Menu: return MenuEntry(key, value);
        case Section::Accelerators: {
            std::vector<std::string_view> f;
            AcceleratorRecord a;
            // The form is "key = flags, key, command"; for example "ctrl, S, 100" gives flags
            // "ctrl", key "S" and command 100. The flags may be empty but the key may not.
            if (!EqualNoCase(key, "key") || !SplitFields(value, 3, f) || f[1].empty() || !ParseInt(f[2], 0, 65535, a.command))
                return Problem("bad accelerator '" + std::string(value) + "'");
            a.flags = f[0], a.key = f[1];
            accel_.push_back(std::move(a));
            return;
        }
        }
    }

    void DialogEntry(std::string_view key, std::string_view value) {
        std::vector<std::string_view> f;
        if (EqualNoCase(key, "caption")) {
            dialog_.caption = Unquote(value);
        } else if (EqualNoCase(key, "rect")) {
            // A bad rect marks the dialog bad, so any fields already parsed here are discarded
            // along with it.
            if (!SplitFields(value, 4, f) || !ParseInt(f[0], -32768, 32767, dialog_.x) || !ParseInt(f[1], -32768, 32767, dialog_.y) ||
                !ParseInt(f[2], 0, 32767, dialog_.cx) || !ParseInt(f[3], 0, 32767, dialog_.cy))
                Problem("bad dialog rect '" + std::string(value) + "'");
        } else if (EqualNoCase(key, "style")) {
            dialog_.style = Trim(value);
        } else if (EqualNoCase(key, "exstyle")) {
            dialog_.exStyle = Trim(value);
        } else if (EqualNoCase(key, "font")) {
            if (!SplitFields(value, 2, f) || !ParseInt(f[0], 1, 72, dialog_.pointSize) || f[1].empty())
                return Problem("bad dialog font '" + std::string(value) + "'");
            dialog_.fontName = f[1];
        } else if (EqualNoCase(key, "control")) {
            ControlRecord c;
            // The nine fields are class, id (from -1), x, y, cx, cy, style, exstyle and text; text
            // comes last so that it may contain commas.
            if (!SplitFields(value, 9, f) || f[0].empty() || !ParseInt(f[1], -1, 65535, c.id) ||
                !ParseInt(f[2], -32768, 32767, c.x) || !ParseInt(f[3], -32768, 32767, c.y) || !ParseInt(f[4], 0, 32767, c.cx) ||
                !ParseInt(f[5], 0, 32767, c.cy))
                return Problem("bad control '" + std::string(value) + "'");
            c.className = f[0], c.style = f[6], c.exStyle = f[7], c.text = Unquote(f[8]);
            // A 1001st control makes the whole dialog bad.
            if (dialog_.controls.size() >= 1000) return Problem("more than 1000 controls");
            dialog_.controls.push_back(std::move(c));
        } else {
            Problem("unknown dialog entry '" + std::string(key) + "'");
        }
    }

    void MenuEntry(std::string_view key, std::string_view value) {
        MenuRecord item;
        std::vector<std::string_view> f;
        if (EqualNoCase(key, "popup")) {
            // The stack holds the root plus at most 8 popups; opening a ninth is refused.
            if (menu_.size() > 8) return Problem("menus nested deeper than 8");
            item.kind = MenuRecord::Kind::Popup;
            item.text = Unquote(value);
            menu_.push_back(std::move(item));
        } else if (EqualNoCase(key, "end")) {
            if (menu_.size() < 2) return Problem("end without popup");
            MenuRecord done = std::move(menu_.back());
            menu_.pop_back();
            // The finished popup becomes a child of the popup that encloses it, or of the root.
            menu_.back().children.push_back(std::move(done));
        } else if (EqualNoCase(key, "separator")) {
            item.kind = MenuRecord::Kind::Separator;
            menu_.back().children.push_back(std::move(item));
        } else if (EqualNoCase(key, "item")) {
            // The form is "id, flags, text"; text comes last, so commas inside it are kept.
            if (!SplitFields(value, 3, f) || !ParseInt(f[0], 0, 65535, item.id)) return Problem("bad menu item '" + std::string(value) + "'");
            item.flags = f[1], item.text = Unquote(f[2]);
            menu_.back().children.push_back(std::move(item));
        } else {
            Problem("unknown menu entry '" + std::string(key) + "'");
        }
    }

    ResourceBundle& b_;
    std::string origin_;
    size_t lineNo_ = 0;
    Section section_ = Section::None;
    // Set by Problem inside template sections, and reset by BeginSection and EndSection.
    bool bad_ = false;
    FileKind kind_ = FileKind::Bitmap;
    // Holds the number of the template currently being built.
    uint32_t id_ = 0;
    DialogRecord dialog_;
    std::vector<MenuRecord> menu_;  // open popups; the first holds the menu bar
    std::vector<AcceleratorRecord> accel_;
};

std::optional<ResourceBundle> ResourceBundle::Open(const std::string& folder, std::string* error) {
    // The index file's name is matched case-insensitively, and reading stops at kMaxIndexBytes.
    std::string index = platform::io::FindCaseInsensitive(folder + "/" + kIndexName);
    std::vector<uint8_t> bytes;
    std::string why;
    if (!platform::io::ReadFileBytes(index, bytes, &why, kMaxIndexBytes)) {
        if (error) *error = "resource bundle " + folder + ": " + why;
        return std::nullopt;
    }
    // The index path becomes the origin that prefixes each problem message.
    return FromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), folder, index);
}

// Never fails; problems are collected in problems_ and every valid entry is kept.
ResourceBundle ResourceBundle::FromText(std::string_view text, const std::string& folder, const std::string& origin) {
    ResourceBundle b;
    b.folder_ = folder;
    // A leading UTF-8 byte order mark is dropped.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    BundleParser(b, origin).Run(text);
    return b;
}

// Returns null for an unknown id; the pointer refers into strings_ inside this bundle.
const std::string* ResourceBundle::String(uint32_t id) const {
    auto it = strings_.find(id);
    return it == strings_.end() ? nullptr : &it->second;
}

std::optional<std::string> ResourceBundle::FilePath(FileKind kind, uint32_t id) const {
    const auto& files = files_[int(kind)];
    auto it = files.find(id);
    // A bundle built from text with an empty folder has no files to resolve.
    if (it == files.end() || folder_.empty()) return std::nullopt;
    std::string path = platform::io::FindCaseInsensitive(folder_ + "/" + platform::io::ToNativeSeparators(it->second));
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing; anything that is
    // not a regular file gives nullopt.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

const DialogRecord* ResourceBundle::Dialog(uint32_t id) const {
    auto it = dialogs_.find(id);
    return it == dialogs_.end() ? nullptr : &it->second;
}

const std::vector<MenuRecord>* ResourceBundle::Menu(uint32_t id) const {
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : &it->second;
}

const std::vector<AcceleratorRecord>* ResourceBundle::Accelerators(uint32_t id) const {
    auto it = accelerators_.find(id);
    return it == accelerators_.end() ? nullptr : &it->second;
}

// With no library text the own string is used. EmptyOrStar picks the own string for "" or exactly
// "*"; the other rule picks it for any text starting with "*", such as "*Open", and keeps an empty
// library text as it is.
bool UsesOwnString(const std::string* libraryText, StringFallback rule) {
    if (!libraryText) return true;
    if (rule == StringFallback::EmptyOrStar) return libraryText->empty() || *libraryText == "*";
    return !libraryText->empty() && libraryText->front() == '*';
}

// When the rule picks the own string but own has no entry for the id, the result is empty even if
// the library had "*" text.
std::string LookUpString(const ResourceBundle* library, const ResourceBundle& own, uint32_t id, StringFallback rule) {
    const std::string* text = library ? library->String(id) : nullptr;
    if (UsesOwnString(text, rule)) text = own.String(id);
    return text ? *text : std::string();
}

}  // namespace platform::res
