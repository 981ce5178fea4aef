#pragma once
#include <string>
#include <vector>

namespace platform::io {

// An ini file with the usual profile semantics: sections and keys compared without regard
// to case, the first occurrence of a key wins, lines starting with ';' are comments,
// values are trimmed and lose one pair of enclosing quotes. Saving is atomic.
class IniFile {
public:
    bool Load(const std::string& path);   // false when the file cannot be read (object is then empty)
    void Parse(const std::string& text);
    bool Save(const std::string& path, std::string* error = nullptr) const;
    std::string Text() const;

    bool HasSection(const std::string& section) const;
    bool HasKey(const std::string& section, const std::string& key) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& def = {}) const;
    // Leading decimal number of the value (optional sign); 0 when it has none, def when absent.
    int GetInt(const std::string& section, const std::string& key, int def) const;
    void SetString(const std::string& section, const std::string& key, const std::string& value);
    void DeleteKey(const std::string& section, const std::string& key);
    void DeleteSection(const std::string& section);
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& section) const;

private:
    struct Entry {
        std::string key, value;  // key empty: a comment or other line kept as it was
        std::string raw;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* find(const std::string& name);
    const Section* find(const std::string& name) const;
    std::vector<Section> sections_;  // the first holds lines before any section header
};

// One-call helpers in the manner of the profile functions: each reads the file afresh;
// writes rewrite it atomically.
std::string ProfileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& def = {});
int ProfileGetInt(const std::string& file, const std::string& section, const std::string& key, int def);
bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace platform::io
