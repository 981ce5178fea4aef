// Where the user last took or put each kind of document, shared by every page of the run,
// with the documents folder as the default: the registry's data directory, the desktop's
// documents folder (made when missing), the "Personal" shell folder, else a documents folder
// in the user's data folder. Never the install folder: an ordinary user cannot write there.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/QVZOProcBase.h"
#include "platform/io/UserFolders.h"
#include "platform/win/registry/FileAssociation.h"

using namespace platform::win;

// Filled by the main program; while it is still empty, GetModulePath yields the bare name.
char CQVZOProcBase::m_tszModulePath[kQVZOPathSize] = {};
char CQVZOProcBase::m_tszInstallPath[kQVZOPathSize] = {};
// Each slot stays null until SetDocumentPath or GetDocumentPath callocs kQVZODocPathSize bytes for
// it, and stays allocated until FinalDeconstructor frees it; being static, every page sees the
// same choices.
char* CQVZOProcBase::m_ptszDocPath[QVZODOC_COUNT] = {};

namespace {

constexpr const char* kDataDirectoryKey = "Software\\DORNVAL\\Parlamo";
constexpr const char* kDataDirectoryValue = "Parlamo Data Directory";
constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kPersonalValue = "Personal";

// The empty check comes first, so an empty result from RegistryFolder fails without a stat call;
// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// Any entry counts, folder or file; a null or empty path never exists.
bool Exists(const char* path) {
    struct stat st{};
    return path && *path && ::stat(path, &st) == 0;
}
// Parents are not made; a failure shows on the next folder test.
void MakeFolder(const std::string& path) {
    if (!path.empty()) ::mkdir(path.c_str(), 0777);
}
bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }
// Only one separator goes, and a lone "/" is kept so the root stays a path: "a//" becomes "a/",
// "a/" becomes "a".
void DropOneSeparator(std::string* s) {
    if (EndsWithSeparator(*s) && s->size() > 1) s->pop_back();
}
// A registry path, with backslashes read as '/'.
std::string RegistryFolder(HKEY root, const char* key, const char* value) {
    std::string s;
    // A missing value, or one of kQVZODocPathSize characters or more, yields an empty string,
    // which IsFolder rejects, so the chain moves on to the next choice.
    if (!ReadRegistryString(root, key, value, &s) || s.size() >= size_t(kQVZODocPathSize)) return {};
    for (char& c : s)
        if (c == '\\') c = '/';
    // With backslashes already turned into '/', a value such as "C:\Data\" ends as "C:/Data/" and
    // comes back as "C:/Data", ready to have "/sub" appended.
    DropOneSeparator(&s);
    return s;
}

// The documents folder; the registry's data directory is the first choice only when asked.
std::string DocumentsFolder(bool withDataDirectory) {
    // Only kinds that get a model or script sub-folder ask for the data directory; the plain
    // folders go straight to the documents folder.
    if (withDataDirectory) {
        std::string data = RegistryFolder(HKEY_LOCAL_MACHINE, kDataDirectoryKey, kDataDirectoryValue);
        if (IsFolder(data)) return data;
    }
    // Its result is tested rather than trusted, since a file sitting at that place leaves no
    // folder there.
    std::string documents = platform::io::MakeDocumentsFolder();
    if (IsFolder(documents)) return documents;
    std::string personal = RegistryFolder(HKEY_CURRENT_USER, kShellFoldersKey, kPersonalValue);
    if (IsFolder(personal)) return personal;
    // The last choice is returned untested; GetDocumentPath makes it afterwards.
    return platform::io::OwnDocumentsFolder();
}

}  // namespace

// A file kind answers only while its remembered file exists. A folder kind reuses its remembered
// folder while that is still a folder, else rebuilds one from DocumentsFolder plus, for the model
// and script families, a sub-folder named by a host string, stores it and makes it on disk. The
// name, if any, is then joined with one separator.
char* CQVZOProcBase::GetDocumentPath(QVZODOCTYPE kind, const char* name, char* target) {
    if (!target || kind < 0 || kind >= QVZODOC_COUNT) return nullptr;
    std::string path;
    if (kind == QVZODOC_LAST_MODEL_FILE || kind == QVZODOC_LAST_SCRIPT_FILE) {
        // Exists also covers a slot never set, so nothing remembered gives null and target is not
        // written.
        if (!Exists(m_ptszDocPath[kind])) return nullptr;
        path = m_ptszDocPath[kind];
    } else {
        // A remembered folder deleted since it was stored is replaced here rather than reported.
        if (!m_ptszDocPath[kind] || !IsFolder(m_ptszDocPath[kind])) {
            std::string folder;
            int sub = 0;
            // sub 0 means no sub-folder: those kinds use the documents folder itself and skip the
            // data directory.
            switch (kind) {
                case QVZODOC_MODEL_FOLDER:
                case QVZODOC_IMAGE_IMPORT_FOLDER:
                    sub = kQVZOModelFolderString;
                    break;
                case QVZODOC_SCRIPT_FOLDER:
                case QVZODOC_WAVE_IMPORT_FOLDER:
                    sub = kQVZOScriptFolderString;
                    break;
                default:
                    break;
            }
            folder = DocumentsFolder(sub != 0);
            // The base is made before the sub-folder name is added because MakeFolder makes no
            // parents; with documents missing, a model folder is built as "documents" here and
            // "documents/Parlamo Model" further down.
            MakeFolder(folder);
            if (sub) {
                // The buffer starts zeroed, so with no host, or a host that writes nothing, text
                // stays empty and no sub-folder is appended; the last byte is forced to 0 in case
                // the host filled all 256.
                char text[256] = {};
                if (m_pHost) m_pHost->iLoadMainString(sub, text, int(sizeof text));
                text[sizeof text - 1] = 0;
                if (text[0]) folder += std::string("/") + text;
            }
            // A folder too long to keep is refused before anything is stored.
            if (folder.size() >= size_t(kQVZODocPathSize)) return nullptr;
            if (!m_ptszDocPath[kind]) {
                m_ptszDocPath[kind] = static_cast<char*>(std::calloc(kQVZODocPathSize, 1));
                if (!m_ptszDocPath[kind]) return target;
            }
            // Clearing first removes the tail of a longer earlier path; folder is under
            // kQVZODocPathSize characters, so the last byte stays a terminator.
            std::memset(m_ptszDocPath[kind], 0, kQVZODocPathSize);
            std::memcpy(m_ptszDocPath[kind], folder.data(), folder.size());
        }
        // Runs for a reused folder too, where it changes nothing, and makes the sub-folder of a
        // rebuilt one.
        MakeFolder(m_ptszDocPath[kind]);
        path = m_ptszDocPath[kind];
    }
    if (name) {
        // A stored "x/cards/" with name "a" gives "x/cards/a", not "x/cards//a".
        if (!EndsWithSeparator(path)) path += '/';
        path += name;
    }
    // Only the folder part is limited: with a separator added the test reduces to a folder of at
    // least kQVZODocPathSize - 1 characters, so a 1023-character folder plus "a" (1025 against
    // 1025) is refused. target must hold the whole result and its terminator.
    if (path.size() >= size_t(kQVZODocPathSize) + (name ? std::strlen(name) : 0)) return nullptr;
    std::memcpy(target, path.c_str(), path.size() + 1);
    return target;
}

// The path is stored as given, whether or not it exists; GetDocumentPath tests it later. On
// refusal the slot is left as it was, so a slot never set stays null.
int CQVZOProcBase::SetDocumentPath(QVZODOCTYPE kind, char* path) {
    if (!path || kind < 0 || kind >= QVZODOC_COUNT) return 0;
    const size_t length = std::strlen(path);
    if (length >= size_t(kQVZODocPathSize)) return 0;
    if (!m_ptszDocPath[kind]) {
        m_ptszDocPath[kind] = static_cast<char*>(std::calloc(kQVZODocPathSize, 1));
        if (!m_ptszDocPath[kind]) return 0;
    }
    std::memset(m_ptszDocPath[kind], 0, kQVZODocPathSize);
    std::memcpy(m_ptszDocPath[kind], path, length);
    return 1;
}

// Each slot is reset to null after freeing, so the next Get or SetDocumentPath allocates afresh
// and a second call frees nothing twice.
void CQVZOProcBase::FinalDeconstructor() {
    for (char*& p : m_ptszDocPath) {
        std::free(p);
        p = nullptr;
    }
}

// The stored program folder carries its own trailing '/', so name is appended directly; a null
// name gives the folder alone.
char* CQVZOProcBase::GetModulePath(const char* name, char* target) {
    if (!target) return target;
    const size_t base = std::strlen(m_tszModulePath);
    // memmove copies the folder without its terminator; the strcpy after it writes name and the
    // terminator, even when name is empty.
    std::memmove(target, m_tszModulePath, base);
    std::strcpy(target + base, name ? name : "");
    return target;
}
