#include "platform/io/IniFile.h"

#include <cstdlib>
#include <span>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

namespace platform::io {
namespace {
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
std::string unquote(const std::string& s) {
    if (s.size() >= 2 && ((s.front() == '"' && s.back() == '"') || (s.front() == '\'' && s.back() == '\'')))
        return s.substr(1, s.size() - 2);
    return s;
}
}  // namespace

bool IniFile::Load(const std::string& path) {
    sections_.clear();
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, nullptr, 64u << 20)) return false;
    Parse(std::string(bytes.begin(), bytes.end()));
    return true;
}

void IniFile::Parse(const std::string& text) {
    sections_.clear();
    sections_.push_back(Section{});
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = trim(line);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            Section s;
            s.name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            sections_.push_back(std::move(s));
            continue;
        }
        Entry e;
        e.raw = line;
        size_t eq = t.find('=');
        if (!t.empty() && t[0] != ';' && t[0] != '#' && eq != std::string::npos) {
            e.key = trim(t.substr(0, eq));
            e.value = unquote(trim(t.substr(eq + 1)));
        }
        sections_.back().entries.push_back(std::move(e));
    }
}

std::string IniFile::Text() const {
    std::string out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (i > 0) out += "[" + s.name + "]\n";
        for (const Entry& e : s.entries) out += (e.key.empty() ? e.raw : e.key + "=" + e.value) + "\n";
    }
    return out;
}

bool IniFile::Save(const std::string& path, std::string* error) const {
    std::string text = Text();
    return WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

IniFile::Section* IniFile::find(const std::string& name) {
    for (size_t i = 1; i < sections_.size(); ++i)
        if (EqualsNoCase(sections_[i].name, name)) return &sections_[i];
    return nullptr;
}
const IniFile::Section* IniFile::find(const std::string& name) const {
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
    if (!HasKey(section, key)) return def;
    std::string v = GetString(section, key);
    return static_cast<int>(std::strtol(v.c_str(), nullptr, 10));
}

void IniFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
    if (sections_.empty()) sections_.push_back(Section{});
    Section* s = find(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries)
        if (!e.key.empty() && EqualsNoCase(e.key, key)) {
            e.value = value;
            return;
        }
    // New keys go after the last key of the section, before trailing blank lines.
    size_t at = s->entries.size();
    while (at > 0 && trim(s->entries[at - 1].raw).empty() && s->entries[at - 1].key.empty()) --at;
    s->entries.insert(s->entries.begin() + static_cast<long>(at), Entry{key, value, {}});
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
    if (Section* s = find(section))
        std::erase_if(s->entries, [&](const Entry& e) { return !e.key.empty() && EqualsNoCase(e.key, key); });
}

void IniFile::DeleteSection(const std::string& section) {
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
    ini.Load(file);
    return ini.GetString(section, key, def);
}

int ProfileGetInt(const std::string& file, const std::string& section, const std::string& key, int def) {
    IniFile ini;
    ini.Load(file);
    return ini.GetInt(section, key, def);
}

bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    IniFile ini;
    ini.Load(file);
    ini.SetString(section, key, value);
    return ini.Save(file);
}

}  // namespace platform::io
