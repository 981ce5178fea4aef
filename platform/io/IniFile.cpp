/*
 * Keeps an ini file as its lines: Parse splits text into sections, each holding entries that are
 * either key lines with a parsed key and value or other lines kept verbatim, and Text joins the
 * raw lines back with the file's line end. Lookups go through find, which skips the leading
 * unnamed section, so keys written before any header are never found. SetString and the delete
 * calls edit those lines in place, and Save writes Text atomically. The free Profile functions
 * each load the file afresh, and the writing ones go through UpdateProfile, which locks, rereads,
 * applies one change and saves.
 */
#include "platform/io/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <span>
#include <string_view>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

namespace platform::io {
namespace {
// 64 << 20 is 67,108,864 bytes; both Load and UpdateProfile refuse a larger file.
constexpr uint64_t kMaxProfileBytes = uint64_t(64) << 20;

// All-blank input answers an empty view; CR counts as a blank, so a stray CR in an LF-style file
// never reaches a key or value.
std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
// Strips one matching pair only: 'x' gives x, a mixed pair stays as written, and a lone quote is
// kept because at least two characters are needed.
std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && ((s.front() == '"' && s.back() == '"') || (s.front() == '\'' && s.back() == '\'')))
        return s.substr(1, s.size() - 2);
    return s;
}
// A line with '=' anywhere counts, so "=v" passes with an empty key, which every lookup then
// treats as a kept line.
bool isKeyLine(std::string_view t) { return !t.empty() && t[0] != ';' && t[0] != '#' && t.find('=') != std::string_view::npos; }

// Fills `error` only when the caller asked; callers pair it with the comma operator to return
// false in one statement.
void fail(std::string* error, const std::string& what, const std::string& path, int err) {
    if (error) *error = what + " " + path + ": " + std::strerror(err);
}

// Copies `text` cut to fit `size` (with its terminating NUL); answers the characters copied.
size_t copyCut(const std::string& text, char* buffer, size_t size) {
    // Example: "hello" into size 4 copies 3 characters, "hel" plus NUL, and answers 3.
    if (size == 0 || !buffer) return 0;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// A double-NUL list of names, cut to `size` as the platform's call cuts it.
size_t copyList(const std::vector<std::string>& names, char* buffer, size_t size) {
    if (size == 0 || !buffer) return 0;
    std::string list;
    for (const std::string& n : names) list += n + '\0';
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return list.size();
    }
    // Example: names "ab" and "cd" make "ab\0cd\0" (6 bytes); with size 5 it does not fit, so 3
    // bytes are copied, buffer[3] and buffer[4] become NUL, and 3 is answered.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = buffer[size - 1] = '\0';
    return size - 2;
}
}  // namespace

bool IniFile::Load(const std::string& path) {
    // Emptied first so a failed read leaves an empty object with LF line ends; the one-call
    // helpers rely on this to answer defaults for a missing file.
    Parse({});
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, nullptr, kMaxProfileBytes)) return false;
    Parse(std::string(bytes.begin(), bytes.end()));
    return true;
}

void IniFile::Parse(const std::string& text) {
    // Section 0 is unnamed and collects lines before the first header; find never looks at it.
    sections_.clear();
    sections_.push_back(Section{});
    // The first line end decides the file's style; lines keep everything else as written.
    const size_t firstNl = text.find('\n');
    // Example: "a\r\nb" has its first '\n' at 2 and a CR at 1, so the style is CR LF; a text
    // without '\n', or one starting with it, is LF.
    eol_ = firstNl != std::string::npos && firstNl > 0 && text[firstNl - 1] == '\r' ? "\r\n" : "\n";
    // Empty text counts as ending in a line end, so a file built from nothing gets one after its
    // last line.
    finalEol_ = text.empty() || text.back() == '\n';
    const std::string_view all(text);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t nl = all.find('\n', pos);
        std::string_view line = all.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? all.size() : nl + 1;
        // Only in CR LF style is the CR cut from raw; in LF style it stays in raw and Text writes
        // it back unchanged.
        if (eol_.size() == 2 && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view t = trim(line);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            Section s;
            // "[ Video ] ; x" gives "Video"; a header without ']' takes the rest of the line as
            // its name.
            s.name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            s.raw = line;
            sections_.push_back(std::move(s));
            continue;
        }
        std::vector<Entry>& entries = sections_.back().entries;
        // Grows to four times the size (at least 16) to cut reallocation on long sections.
        if (entries.size() == entries.capacity()) entries.reserve(std::max<size_t>(16, entries.size() * 4));
        // Every non-header line becomes an entry, blank and comment lines too, so Text can rebuild
        // the file.
        Entry& e = entries.emplace_back();
        e.raw = line;
        if (isKeyLine(t)) {
            size_t eq = t.find('=');
            e.key = trim(t.substr(0, eq));
            e.value = unquote(trim(t.substr(eq + 1)));
        }
    }
}

std::string IniFile::Text() const {
    std::string out;
    size_t bytes = 0;
    for (const Section& s : sections_) {
        // Summing first lets `out` be reserved once; the sum can exceed the result by a line end,
        // which only leaves spare capacity.
        bytes += s.raw.size() + eol_.size();
        for (const Entry& e : s.entries) bytes += e.raw.size() + eol_.size();
    }
    out.reserve(bytes);
    bool first = true;
    // Puts eol_ between lines rather than after each, so only finalEol_ decides whether the last
    // line ends in one.
    auto line = [&](const std::string& l) {
        if (!first) out += eol_;
        out += l;
        first = false;
    };
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        // Section 0 has no header line of its own.
        if (i > 0) line(s.raw);
        for (const Entry& e : s.entries) line(e.raw);
    }
    // An empty object gives empty text even when finalEol_ is set.
    if (!first && finalEol_) out += eol_;
    return out;
}

bool IniFile::Save(const std::string& path, std::string* error) const {
    std::string text = Text();
    return WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

// Starts at 1 to skip the unnamed section; the first match wins, so a later duplicate section is
// never seen.
IniFile::Section* IniFile::find(const std::string& name) {
    for (size_t i = 1; i < sections_.size(); ++i)
        if (EqualsNoCase(sections_[i].name, name)) return &sections_[i];
    return nullptr;
}
const IniFile::Section* IniFile::find(const std::string& name) const {
    // Reuses the non-const search; the cast only drops const on this same object, and the answer
    // goes back out as const.
    return const_cast<IniFile*>(this)->find(name);
}

bool IniFile::HasSection(const std::string& section) const { return find(section) != nullptr; }

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.key.empty() && EqualsNoCase(e.key, key)) return true;
    return false;
}

std::string IniFile::GetString(const std::string& section, const std::string& key, const std::string& def) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.key.empty() && EqualsNoCase(e.key, key)) return e.value;
    return def;
}

int IniFile::GetInt(const std::string& section, const std::string& key, int def) const {
    // HasKey first, so an absent key gives def while a present value with no leading number gives
    // 0 from strtol; the long is narrowed to int.
    if (!HasKey(section, key)) return def;
    std::string v = GetString(section, key);
    return static_cast<int>(std::strtol(v.c_str(), nullptr, 10));
}

void IniFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
    // A default-built object has no section 0 yet; adding it keeps find's skip of index 0 from
    // skipping a real section.
    if (sections_.empty()) sections_.push_back(Section{});
    Section* s = find(section);
    if (!s) {
        // A new section goes at the end of the file with the header "[name]".
        sections_.push_back(Section{section, {}, "[" + section + "]"});
        s = &sections_.back();
    }
    for (Entry& e : s->entries)
        if (!e.key.empty() && EqualsNoCase(e.key, key)) {
            e.value = value;
            // The line is rewritten as key=value with the stored key spelling; spacing, quotes and
            // anything else on the old line are lost.
            e.raw = e.key + "=" + value;
            return;
        }
    // New keys go after the last key of the section, before trailing blank lines.
    size_t at = s->entries.size();
    while (at > 0 && trim(s->entries[at - 1].raw).empty() && s->entries[at - 1].key.empty()) --at;
    // Example: entries "a=1", "", "" leave `at` at 1, so the new key lands after "a=1" and the
    // blank lines stay last.
    s->entries.insert(s->entries.begin() + static_cast<long>(at), Entry{key, value, key + "=" + value});
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
    // Removes every entry with the key, not only the first one that lookups see.
    if (Section* s = find(section))
        std::erase_if(s->entries, [&](const Entry& e) { return !e.key.empty() && EqualsNoCase(e.key, key); });
}

void IniFile::DeleteSection(const std::string& section) {
    // Only the first matching section goes; a later duplicate then becomes the one find returns.
    for (size_t i = 1; i < sections_.size(); ++i)
        if (EqualsNoCase(sections_[i].name, section)) {
            sections_.erase(sections_.begin() + static_cast<long>(i));
            return;
        }
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> out;
    for (size_t i = 1; i < sections_.size(); ++i) out.push_back(sections_[i].name);
    return out;
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.key.empty()) out.push_back(e.key);
    return out;
}

std::string ProfileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& def) {
    IniFile ini;
    // Load's answer is ignored: an unreadable file acts as an empty one and gives def.
    ini.Load(file);
    return ini.GetString(section, key, def);
}

int ProfileGetInt(const std::string& file, const std::string& section, const std::string& key, int def) {
    IniFile ini;
    ini.Load(file);
    return ini.GetInt(section, key, def);
}

std::vector<std::string> ProfileSections(const std::string& file) {
    IniFile ini;
    ini.Load(file);
    return ini.Sections();
}

std::vector<std::string> ProfileKeys(const std::string& file, const std::string& section) {
    IniFile ini;
    ini.Load(file);
    return ini.Keys(section);
}

size_t ProfileGetString(const std::string& file, const char* section, const char* key, const char* def, char* buffer,
                        size_t size) {
    IniFile ini;
    ini.Load(file);
    // A null section lists section names and a null key lists key names, both as double-NUL lists.
    if (!section) return copyList(ini.Sections(), buffer, size);
    if (!key) return copyList(ini.Keys(section), buffer, size);
    if (ini.HasKey(section, key)) return copyCut(ini.GetString(section, key), buffer, size);
    // A null def reads as empty; only trailing spaces and tabs are cut, leading ones stay.
    std::string fallback = def ? def : "";
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) fallback.pop_back();
    return copyCut(fallback, buffer, size);
}

bool UpdateProfile(const std::string& file, const std::function<void(IniFile&)>& change, std::string* error) {
    // Writers take the lock on the file itself. A writer replaces the file, so a lock taken on
    // a file that has been replaced meanwhile is dropped and taken again on the new one.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // O_CREAT makes the file on the first write, and O_NOFOLLOW refuses a link at the name.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) return fail(error, "cannot open", file, errno), false;
        struct Close {
            int fd;
            ~Close() { ::close(fd); }
        } closer{fd};
        int locked;
        // Only an interrupting signal retries the lock; any other failure is reported below.
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) return fail(error, "cannot lock", file, errno), false;
        struct stat held{}, named{};
        if (::fstat(fd, &held) != 0) return fail(error, "cannot examine", file, errno), false;
        // When the name no longer leads to the locked file (another writer's Save replaced it, or
        // it is gone), `continue` closes this descriptor through `closer` and tries again on
        // whatever is there now.
        if (::stat(file.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) continue;
        if (!S_ISREG(held.st_mode)) return fail(error, "not a regular file:", file, EINVAL), false;
        if (::access(file.c_str(), W_OK) != 0) return fail(error, "cannot write", file, errno), false;
        if (uint64_t(held.st_size) > kMaxProfileBytes) return fail(error, "too large a profile", file, EFBIG), false;
        std::string text(static_cast<size_t>(held.st_size), '\0');
        size_t got = 0;
        // Reads up to the size seen at lock time; an early end of file stops the loop and the text
        // shrinks to what was read.
        while (got < text.size()) {
            const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(error, "cannot read", file, errno), false;
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
        IniFile ini;
        ini.Parse(text);
        change(ini);
        // Save replaces the file while the lock is still held on the old one; `closer` frees it on
        // return, and a waiter then finds its inode no longer named and retries.
        return ini.Save(file, error);
    }
    // Reached only after 1000 tries each found the name replaced.
    if (error) *error = "cannot lock " + file + ": it keeps being replaced";
    return false;
}

bool ProfileWrite(const std::string& file, const char* section, const char* key, const char* value, std::string* error) {
    // Without a section nothing is touched, not even the file's creation.
    if (!section) {
        if (error) *error = "no section given for " + file;
        return false;
    }
    return UpdateProfile(
        file,
        [&](IniFile& ini) {
            // A null key deletes the section, a null value deletes the key, and anything else sets
            // the key.
            if (!key)
                ini.DeleteSection(section);
            else if (!value)
                ini.DeleteKey(section, key);
            else
                ini.SetString(section, key, value);
        },
        error);
}

bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    // c_str never answers null, so this always sets the key.
    return ProfileWrite(file, section.c_str(), key.c_str(), value.c_str());
}

bool ProfileDeleteKey(const std::string& file, const std::string& section, const std::string& key) {
    // A null value makes ProfileWrite delete the key.
    return ProfileWrite(file, section.c_str(), key.c_str(), nullptr);
}

bool ProfileDeleteSection(const std::string& file, const std::string& section) {
    // A null key makes ProfileWrite delete the whole section.
    return ProfileWrite(file, section.c_str(), nullptr, nullptr);
}

}  // namespace platform::io
