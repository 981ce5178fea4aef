/*
 * Builds a card's web page in steps: the template is read, the card's pictures, music and face
 * picture are copied into a work folder under the temporary folder, the template's placeholders
 * are filled with their file URLs or, for the e-card, their Content-IDs, and the chosen effect's
 * script is appended. The result goes to a temporary file that the exporter turns into the final
 * page. Each failure is reported through the source's Message before false is returned. What was
 * staged stays in parts_ until the next run or Clear.
 */
#include "modules/card/page/CardPageGenerator.h"

#include "modules/card/page/CardMessages.h"
#include "modules/card/page/PageEscape.h"
#include "modules/card/page/PageFill.h"

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace card::page {
namespace {

// True only for an existing regular file; an empty path, a directory or a failed stat all give
// false.
bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes a new file at `path` (an earlier one, or a link there, is removed first; the
// file is made O_EXCL | O_NOFOLLOW).
bool WriteNewFile(const std::string& path, const std::string& text) {
    ::unlink(path.c_str());
    // CreateNewFile uses O_EXCL, so it fails on a path that still exists; the unlink above is what
    // lets a later run reuse the same name.
    const int fd = platform::io::CreateNewFile(path);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A failed or zero-byte write stops the loop, and the short count then makes the result
        // false.
        if (n <= 0) break;
        done += size_t(n);
    }
    // The descriptor is closed even after a short write.
    return ::close(fd) == 0 && done == text.size();
}

std::string UrlOf(const StagedPart& p, bool forArchive) { return forArchive ? "cid:" + p.contentId : p.url; }

std::string UrlOf(const StagedParts& parts, PartRole role, bool forArchive) {
    const StagedPart* p = parts.Find(role);
    // A role that was not staged gives an empty URL, which FillCardTemplate treats as not set and
    // leaves the placeholder.
    return p ? UrlOf(*p, forArchive) : std::string();
}

}  // namespace

CardPageGenerator::CardPageGenerator(CardPageSource& source, CardExporter* exporter, std::string tempFolder)
    : source_(source), exporter_(exporter), temp_(std::move(tempFolder)) {
    // All page paths and the work folder hang off temp_, so it is filled here when the caller gave
    // none.
    if (temp_.empty()) temp_ = platform::io::ProcessTempPath();
}

std::string CardPageGenerator::PagePath(bool forArchive) const {
    // Example: with temp_ "/tmp" the preview page is "/tmp/temp.htm".
    return temp_ + "/" + (forArchive ? kArchivePageName : kPreviewPageName);
}

const std::string& CardPageGenerator::WorkFolder() {
    // The work folder is made on first use; while its path stays empty, each call tries again to
    // make it.
    if (work_.path().empty() && !temp_.empty()) work_.Create("cardwork-", temp_);
    return work_.path();
}

void CardPageGenerator::Clear() {
    // Both the preview and the e-card page are removed, whichever of them exists.
    for (bool archive : {false, true}) ::unlink(PagePath(archive).c_str());
    work_.Remove();
    // Resetting parts_ keeps parts() from naming files that were just deleted.
    parts_ = {};
}

bool CardPageGenerator::RefreshBrowse(bool forArchive) {
    // The background is redrawn with the current texts before Inputs() is read, so the page gets
    // the new picture.
    if (!source_.UpdateBackground()) return false;
    const CardPageInputs in = source_.Inputs();
    return ApplyHtml(in, in.templatePath, PagePath(forArchive), forArchive);
}

bool CardPageGenerator::ApplyHtml(const CardPageInputs& in, const std::string& templatePath,
                                  const std::string& outPath, bool forArchive) {
    std::vector<uint8_t> bytes;
    // The template is read first, so a missing template stops the run before any file is staged.
    if (templatePath.empty() || !IsFile(templatePath) || !platform::io::ReadFileBytes(templatePath, bytes)) {
        source_.Message(kMsgOpenTemplate);
        return false;
    }
    const std::string work = WorkFolder();
    // StageParts clears parts_ first, so after a failure it holds only what was staged so far.
    if (work.empty() || !StageParts(in, work, parts_)) {
        source_.Message(kMsgCreatePage);
        return false;
    }
    PageValues v;
    v.width = in.width;
    v.height = in.height;
    v.background = UrlOf(parts_, PartRole::Background, forArchive);
    // With no music part the template gets "None", which FillCardTemplate turns into a single
    // blank instead of an embed.
    v.music = parts_.Find(PartRole::Music) ? UrlOf(parts_, PartRole::Music, forArchive) : std::string("None");
    v.play = UrlOf(parts_, PartRole::Play, forArchive);
    v.playOver = UrlOf(parts_, PartRole::PlayOver, forArchive);
    v.playDown = UrlOf(parts_, PartRole::PlayDown, forArchive);
    v.pause = UrlOf(parts_, PartRole::Pause, forArchive);
    v.pauseOver = UrlOf(parts_, PartRole::PauseOver, forArchive);
    v.pauseDown = UrlOf(parts_, PartRole::PauseDown, forArchive);
    v.stop = UrlOf(parts_, PartRole::Stop, forArchive);
    v.stopOver = UrlOf(parts_, PartRole::StopOver, forArchive);
    v.stopDown = UrlOf(parts_, PartRole::StopDown, forArchive);
    v.loading = UrlOf(parts_, PartRole::Loading, forArchive);
    // Without the model's photo the head's place shows the loading picture.
    v.face = parts_.Find(PartRole::Face) ? UrlOf(parts_, PartRole::Face, forArchive) : v.loading;
    // The template text ends at its first NUL with trailing blanks cut, and after filling,
    // everything past the closing tag is dropped.
    std::string text = CutAfterClosingTag(
        FillCardTemplate(TemplateText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())), v));

    // Effect problems only show a message; the page is still written without the script.
    if (in.effectChosen && !in.effect.scriptPath.empty()) {
        std::vector<uint8_t> script;
        if (!IsFile(in.effect.scriptPath) || !platform::io::ReadFileBytes(in.effect.scriptPath, script)) {
            source_.Message(kMsgOpenEffect);
        } else {
            const std::string effect =
                TemplateText(std::string_view(reinterpret_cast<const char*>(script.data()), script.size()));
            if (effect.empty()) {
                source_.Message(kMsgReadEffect);
            } else {
                std::vector<std::string> urls;
                for (const StagedPart* p : parts_.EffectPictures()) {
                    // A missing picture keeps its slot with an empty URL, so later pictures keep
                    // their %JP numbers.
                    if (p->staged.empty()) source_.Message(kMsgEffectPicture);
                    urls.push_back(p->staged.empty() ? std::string() : UrlOf(*p, forArchive));
                }
                text += FillEffectScript(effect, urls);
            }
        }
    }
    // Cutting after the last ">" also drops any text the script left after its final tag.
    text = CutAfterLastBracket(std::move(text));

    // The filled page goes to outPath plus ".tmp"; the exporter reads it and writes outPath.
    const std::string filled = outPath + ".tmp";
    if (!WriteNewFile(filled, text)) {
        source_.Message(kMsgCreatePage);
        return false;
    }
    bool ok = true;
    if (!exporter_) {
        source_.Message(kMsgCreateControl);
        ok = false;
    } else {
        // Missing model or script files only warn; the export is still tried.
        if (!IsFile(in.player.modelPath)) source_.Message(kMsgSetModel);
        if (!IsFile(in.player.scriptPath)) source_.Message(kMsgSetScript);
        struct stat st {};
        // An export that reports success but leaves no file, or an empty one, counts as failed.
        if (!exporter_->ExportHtml(in.player, filled, outPath) || ::stat(outPath.c_str(), &st) != 0 ||
            st.st_size == 0) {
            source_.Message(kMsgExportHtml);
            ok = false;
        }
    }
    ::unlink(filled.c_str());
    return ok;
}

}  // namespace card::page
