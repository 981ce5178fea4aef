/*
 * Builds web pages from templates. A template is read from the install folder or a given path, and
 * its placeholders are filled from the inputs' settings and the encoded container. ExportHTML
 * streams the "%script" lines to the page through a small buffer, while ExportPreviewMail goes
 * through BuildPage, which replaces in memory. Both hold the working-files lock while the
 * container is built under a fixed working name and read back as text. Neither lets a page replace
 * its own template.
 */
#include "exportcontrol/pages/PageExport.h"

#include "exportcontrol/pages/ContainerPack.h"
#include "exportcontrol/pages/EncodeText.h"
#include "exportcontrol/pages/ScriptCopy.h"
#include "platform/io/FileIO.h"

#include <strings.h>
#include <unistd.h>
#include <vector>

namespace exportcontrol::pages {
namespace {

// Templates over 64 MiB are refused by the read.
constexpr uint64_t kMaxTemplateBytes = uint64_t(64) << 20;

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

bool ReadText(const std::string& path, std::string& text, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error, kMaxTemplateBytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

std::string NameOf(const std::string& path) {
    std::string folder, name;
    SplitFolderAndName(path, folder, name, false);
    return name;
}

// The encoded container of the inputs, built through the working file `containerName`.
bool EncodedContainer(const PageInputs& in, const std::string& containerName, std::string& encoded,
                      std::string* error) {
    const std::string container = WorkingFilePath(containerName, error);
    if (container.empty()) return false;
    // The working container is unlinked whether packing or encoding succeeded or not.
    const bool ok = PackTJM(in.tjmPath, in.tpsPath, container, error) && ReadFileAsBase64(container, encoded, error);
    unlink(container.c_str());
    return ok;
}

// The template's file as it is read: a bare name lies in the install folder.
std::string TemplateFile(const PageInputs& in, const std::string& templatePath) {
    std::string folder, name;
    // Example: "x.htm" with install folder "/opt/t" is read as "/opt/t/x.htm"; "a/x.htm" is read
    // as given.
    SplitFolderAndName(templatePath, folder, name, true, in.installFolder);
    return folder + name;
}

// A page never replaces its template: the same path (in any case), or the same file
// reached another way (a link, "..", another spelling of the folder).
bool SamePage(const std::string& templateFile, const std::string& page) {
    // strcasecmp catches paths that differ only in case; SameFile catches other spellings of the
    // same file.
    return strcasecmp(templateFile.c_str(), page.c_str()) == 0 || platform::io::SameFile(templateFile, page);
}

}  // namespace

void SplitFolderAndName(const std::string& path, std::string& folder, std::string& name, bool useInstallFolder,
                        const std::string& installFolder) {
    // Both separators count; "a/b\\c.htm" gives folder "a/b\\" and name "c.htm".
    const size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos) {
        folder.clear();
        if (useInstallFolder && !installFolder.empty())
            folder = installFolder.back() == '/' ? installFolder : installFolder + "/";
        name = path;
        return;
    }
    folder = path.substr(0, sep + 1);
    name = path.substr(sep + 1);
}

bool WriteTextFile(const std::string& text, const std::string& path, std::string* error) {
    return platform::io::WriteFileReplacing(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

// Writes `filled` with every "%script" expanded into `page`, streamed through one small
// buffer: pages of big containers are written without a copy of them in memory.
static bool WriteExpandedPage(const std::string& filled, const std::string& encoded, const std::string& page,
                              std::string* error) {
    platform::io::AtomicFileWriter out(false);
    if (!out.Open(page, error)) return false;
    std::string buffer;
    buffer.reserve(size_t(1) << 16);
    bool ok = true;
    auto put = [&](std::string_view piece) {
        // A piece that would overflow the 64 KiB buffer flushes it first; a piece bigger than the
        // whole buffer is then written directly instead of being copied.
        if (buffer.size() + piece.size() > buffer.capacity()) {
            // `ok && ...` stops writing after the first failure, while the buffer is still
            // cleared.
            ok = ok && out.Write(buffer.data(), buffer.size());
            buffer.clear();
            if (piece.size() > buffer.capacity()) {
                ok = ok && out.Write(piece.data(), piece.size());
                return;
            }
        }
        buffer.append(piece);
    };
    const std::string_view text(filled);
    size_t at = 0;
    // Each "%script" gets the script lines of the whole encoded text; scanning resumes after the 7
    // characters of the token.
    for (size_t hit; (hit = text.find("%script", at)) != std::string_view::npos; at = hit + 7) {
        put(text.substr(at, hit - at));
        for (size_t line = 0; line < encoded.size();) {
            // Slices of at most 64 lines of 256 characters plus CR LF are cut after the last '\n'
            // inside them, so ScriptLines sees whole lines; with no usable line break the slice
            // ends at the window end.
            const size_t end = std::min(encoded.size(), line + (size_t(256) + 2) * 64);
            const size_t cut = end == encoded.size() ? end : encoded.rfind('\n', end - 1) + 1;
            put(ScriptLines(std::string_view(encoded).substr(line, cut > line ? cut - line : end - line)));
            line = cut > line ? cut : end;
        }
    }
    put(text.substr(at));
    ok = ok && out.Write(buffer.data(), buffer.size());
    // On a failed write the writer is aborted instead of committed.
    if (!ok) {
        out.Abort();
        return Fail(error, page + ": write failed");
    }
    return out.Commit(error);
}

// The template filled for the inputs: the placeholders replaced, "%script" still there.
static bool FilledTemplate(const PageInputs& in, const std::string& templatePath, const std::string& page,
                           const std::string& encoded, std::string& filled, std::string* error) {
    const std::string file = TemplateFile(in, templatePath);
    // Checked before reading, so a page path that is the template itself is refused.
    if (SamePage(file, page)) return Fail(error, page + ": the page would overwrite its template");
    std::string tmpl;
    if (!ReadText(file, tmpl, error)) return false;
    PageSettings settings = in.settings;
    // Names come from the paths without folders, replacing any names already in the settings.
    settings.modelName = NameOf(in.tjmPath);
    settings.scriptName = NameOf(in.tpsPath);
    // FillPlaceholders keeps "%script", since 's' is no placeholder character: the '%' is kept and
    // "script" copied after it.
    filled = FillPlaceholders(tmpl, settings, encoded);
    return true;
}

static bool FillTemplate(const PageInputs& in, const std::string& templatePath, const std::string& page,
                         const std::string& encoded, std::string& text, std::string* error) {
    if (!FilledTemplate(in, templatePath, page, encoded, text, error)) return false;
    // HtmlEscape turned every '%' of the names into "&#37;", so this later pass finds "%script"
    // only where the template had it.
    text = ExpandScriptLines(text, encoded);
    return WriteTextFile(text, page, error);
}

bool ExportHTML(const PageInputs& in, const std::string& templatePath, const std::string& page, bool copyFiles,
                std::string* error) {
    // Checked before taking the lock, so a clash fails without building the container.
    if (SamePage(TemplateFile(in, templatePath), page))
        return Fail(error, page + ": the page would overwrite its template");
    std::lock_guard<std::recursive_mutex> hold(WorkingFilesLock());
    std::string encoded, filled;
    if (!EncodedContainer(in, "_qvpk1224ht.qvm", encoded, error) ||
        !FilledTemplate(in, templatePath, page, encoded, filled, error) ||
        !WriteExpandedPage(filled, encoded, page, error))
        return false;
    if (!copyFiles) return true;
    std::string pageFolder, pageName;
    SplitFolderAndName(page, pageFolder, pageName, false);
    const std::string scriptCopy = pageFolder + NameOf(in.tpsPath);
    // The copy is the slim export of the script, skipped when the copy path is the script itself,
    // which the export would otherwise overwrite.
    if (!platform::io::SameFile(in.tpsPath, scriptCopy) && !ExportTPS(in.tpsPath, scriptCopy, error)) return false;
    if (in.tjmPath.empty()) return true;
    const std::string modelCopy = pageFolder + NameOf(in.tjmPath);
    // The model is copied byte for byte, unless the copy path is the model itself.
    if (platform::io::SameFile(in.tjmPath, modelCopy)) return true;
    std::vector<uint8_t> model;
    return platform::io::ReadFileBytes(in.tjmPath, model, error) &&
           platform::io::WriteFileAtomically(modelCopy, model, error);
}

bool BuildPage(const PageInputs& in, const std::string& templateName, const std::string& page,
               const std::string& encoded, bool scriptLines, std::string& text, std::string* error) {
    // The lock is recursive because ExportPreviewMail already holds it when it calls this.
    std::lock_guard<std::recursive_mutex> hold(WorkingFilesLock());
    if (!FillTemplate(in, templateName, page, encoded, text, error)) return false;
    text = ReplaceEncoded(text, encoded);
    if (scriptLines) text = ExpandScriptLines(text, encoded);
    return WriteTextFile(text, page, error);
}

bool ExportPreviewMail(const PageInputs& in, int type, const std::string& preview, std::string* error) {
    // Types 3 and 4 are refused before any work.
    if (type == 3 || type == 4) return Fail(error, "packages have no preview page");
    std::lock_guard<std::recursive_mutex> hold(WorkingFilesLock());
    std::string encoded, text;
    if (!EncodedContainer(in, "_qvpk1224.qvm", encoded, error)) return false;
    // Type 1 uses "mhtml.htm" without script lines; every other type uses "atthtml.htm" with them.
    return BuildPage(in, type == 1 ? "mhtml.htm" : "atthtml.htm", preview, encoded, type != 1, text, error);
}

}  // namespace exportcontrol::pages
