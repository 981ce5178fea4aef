#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::io {

// An ini file with the usual profile semantics: sections and keys compared without regard
// to case, the first occurrence of a section or key wins, lines starting with ';' or '#'
// are comments, values are trimmed and lose one pair of enclosing double or single quotes.
// Every line that is not written to keeps its exact text, and the file keeps its line ends
// (CR LF or LF) and whether it ends in one. Saving is atomic.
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
    // Replaces the value in the key's own line (keeping the key's spelling), or adds
    // "key=value" at the end of the section before its trailing blank lines, or a new
    // section at the end of the file.
    void SetString(const std::string& section, const std::string& key, const std::string& value);
    void DeleteKey(const std::string& section, const std::string& key);
    // Removes the section's header and every line up to the next section.
    void DeleteSection(const std::string& section);
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& section) const;

private:
    struct Entry {
        std::string key, value;  // key empty: a comment or other line kept as it was
        std::string raw;         // the line as written, without its line end
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        std::string raw;  // the header line as written
    };
    Section* find(const std::string& name);
    const Section* find(const std::string& name) const;
    std::vector<Section> sections_;  // the first holds lines before any section header
    std::string eol_ = "\n";
    bool finalEol_ = true;
};

// One-call helpers in the manner of the profile functions: each reads the file afresh.
std::string ProfileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& def = {});
int ProfileGetInt(const std::string& file, const std::string& section, const std::string& key, int def);
std::vector<std::string> ProfileSections(const std::string& file);
std::vector<std::string> ProfileKeys(const std::string& file, const std::string& section);

// The profile read into a caller's buffer of `size` bytes, as the platform's call does.
// With section and key: the value, or `def` (null: empty) without its trailing blanks, cut
// to size - 1 characters and terminated; answers the characters copied. With a null key:
// the section's key names; with a null section: every section name; each name ends in a
// NUL and the list in a second one; a list that does not fit is cut and still ends in two
// NULs, and the answer is then size - 2. A size of 0 copies nothing and answers 0.
size_t ProfileGetString(const std::string& file, const char* section, const char* key, const char* def, char* buffer,
                        size_t size);

// Changes a profile file safely against other writers, also in other processes: the file
// is locked (flock), read again, changed and atomically replaced; the lock then goes. The
// file is made on the first write. False, with the reason in `error`, when the file or its
// folder cannot be written or the file cannot be read: the file is then left as it was.
bool UpdateProfile(const std::string& file, const std::function<void(IniFile&)>& change, std::string* error = nullptr);
// As the platform's write call: a value sets the key; a null value deletes the key; a null
// key deletes the section.
bool ProfileWrite(const std::string& file, const char* section, const char* key, const char* value,
                  std::string* error = nullptr);
bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);
bool ProfileDeleteKey(const std::string& file, const std::string& section, const std::string& key);
bool ProfileDeleteSection(const std::string& file, const std::string& section);

}  // namespace platform::io
