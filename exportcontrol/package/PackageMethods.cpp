/*
 * Builds the export control's self-running packages from explicit inputs. PackExe and ExportFrame
 * each find the player and the launcher head in the install folder, make a private work folder,
 * copy the script through the caller's copier under a fixed work name, and hand an ordered list of
 * sources, a launch name and quoted launch arguments to BuildPackage. BuildPackage checks every
 * entry name and the argument length, then drives one CPackageWriter through Open, one cabinet
 * entry per source, the launch fields and AttachToSeed, which writes the output behind the head
 * program. PackCAB only forwards to WriteCabinet.
 */
#include "exportcontrol/package/PackageMethods.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "exportcontrol/package/Cabinet.h"
#include "exportcontrol/package/PackageWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"

namespace exportcontrol {

namespace {

// Stores the reason only when the caller passed a string for it, and always returns false, so
// callers can write "return Fail(...)" or assign its result to a failing flag.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// The work names ("text.pok", "tempcab.cab", the script copies) live in a private folder
// of each build inside the temporary folder, so builds on two threads or in two
// processes never share one.
bool MakeBuildFolder(const std::string& tempFolder, platform::io::PrivateTempDir& work, std::string* error) {
    std::string why;
    if (work.Create("qvpk-", tempFolder, &why)) return true;
    return Fail(error, "package: cannot make a work folder in '" + tempFolder + "': " + why);
}

std::string BaseName(const std::string& path) {
    // Only '/' separates folders here, so "a/b.tps" gives "b.tps" and a name with no slash comes
    // back whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    // A path with no folder part lives in the current folder, so "model.tjm" gives "."; "/x" gives
    // the empty string because the slash is at index 0.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The file name without its folder and its extension.
std::string StemOf(const std::string& path) {
    const std::string name = BaseName(path);
    // The last dot counts, so "panel.v2.pcn" gives "panel.v2"; a dot in a folder name is never
    // seen because BaseName has already cut the folder off.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes; a path stat cannot reach
    // fails.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The install folder's player and package head that a package carries: both paths, or
// false with the name of the one that is missing.
bool FindInstallPieces(const std::string& method, const std::string& folder, const char* playerName,
                       std::string& player, std::string& seed, std::string* error) {
    // Each pair ties a file name to the output it fills, the player first and then "unfurler.exe"
    // as the seed; the first piece that is not found or is not a regular file ends the search with
    // a message naming it.
    for (auto [name, path] : {std::pair{playerName, &player}, std::pair{"unfurler.exe", &seed}}) {
        *path = platform::io::FindCaseInsensitive(folder + "/" + name);
        if (path->empty() || !IsRegularFile(*path))
            return Fail(error, method + ": the install folder '" + folder + "' has no " + name +
                                   (name == playerName ? " (the player the package carries)" : " (the package's head)"));
    }
    return true;
}

// Entry names with a double quote are refused, so a quoted name cannot close its quotes early.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A writer's package: entries in order, the launch name and arguments, the seed in front.
bool BuildPackage(const std::string& tempFolder, const std::vector<std::string>& sources, const std::string& launchName,
                  const std::string& launchArgs, const std::string& seed, const std::string& output, std::string* error) {
    // The bare file name is checked because that is the name AddCabinetEntry gives the entry, and
    // these checks run before any work file exists.
    for (const auto& s : sources)
        if (!IsPackageFileName(BaseName(s), kPackageMaxEntryName))
            return Fail(error, "package: '" + BaseName(s) + "' cannot be an entry name (at most 275 characters, no quote or control character)");
    // Checked here as well as in SetLaunchArgs so the failure comes before any cabinet is
    // compressed.
    if (launchArgs.size() > kPackageMaxLaunchField)
        return Fail(error, "package: the launch arguments are longer than 263 characters");
    // The launcher unfurls every entry into one folder: two of one name (in any case,
    // as on the systems that read it) would make a damaged package.
    for (size_t i = 0; i < sources.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (platform::io::EqualsNoCase(BaseName(sources[i]), BaseName(sources[j])))
                return Fail(error, "package: two entries are named '" + BaseName(sources[i]) + "' ('" + sources[j] +
                                       "' and '" + sources[i] + "')");
    // The body file sits in the build's own folder, which is also where the writer makes its
    // temporary cabinet.
    CPackageWriter writer;
    bool ok = writer.Open(tempFolder + "/text.pok", tempFolder);
    for (size_t i = 0; ok && i < sources.size(); ++i) ok = writer.AddCabinetEntry(sources[i]);
    // The short-circuit stops every step after a failure; AttachToSeed comes last because it
    // copies the finished body behind the seed and, with true, removes the body file.
    ok = ok && writer.SetLaunchName(launchName) && writer.SetLaunchArgs(launchArgs) && writer.AttachToSeed(output, seed, true);
    if (!ok) Fail(error, writer.error());
    writer.Close();
    // Removes the body whatever happened; after a successful AttachToSeed it is already gone and
    // the unlink simply fails.
    unlink((tempFolder + "/text.pok").c_str());
    return ok;
}

}  // namespace

bool PackExe(const PackExeInputs& in, const std::string& output, std::string* error) {
    if (!in.copyScript) return Fail(error, "PackExe: no script copier");
    std::string player, seed;
    if (!FindInstallPieces("PackExe", in.installFolder, "postplayer.exe", player, seed, error)) return false;
    platform::io::PrivateTempDir work;
    if (!MakeBuildFolder(in.tempFolder, work, error)) return false;
    const std::string copy = work.file("_qvpk1224.tps");
    const std::string modelName = BaseName(in.model);
    // The model name becomes both an entry name and a launch argument, so it is checked before the
    // script is copied.
    if (!IsPackageFileName(modelName, kPackageMaxEntryName))
        return Fail(error, "PackExe: the model name '" + modelName + "' cannot travel in a package");
    if (!in.copyScript(in.script, copy)) {
        // A failed copier may have left part of a file behind, so the copy name is removed.
        unlink(copy.c_str());
        return Fail(error, "PackExe: the script '" + in.script + "' could not be copied");
    }
    // Entry order is player, model, script copy; for a model "/m/synthetic.tjm" the arguments are
    // "\"synthetic.tjm\" \"_qvpk1224.tps\"", which names the copy by its work name.
    const bool ok = BuildPackage(work.path(), {player, in.model, copy}, "postplayer.exe",
                                 Quoted(modelName) + " " + Quoted("_qvpk1224.tps"), seed, output, error);
    unlink(copy.c_str());
    return ok;
}

bool ReadFrameImageNames(const std::string& contentFile, std::string& first, std::string& second, std::string* error) {
    std::vector<uint8_t> head;
    std::string why;
    if (!platform::io::ReadFileBytes(contentFile, head, &why)) return Fail(error, why);
    // The second name field ends at 60 + 12 = 72, so a shorter file cannot hold both.
    if (head.size() < 72) return Fail(error, contentFile + ": shorter than a panel content header (72 bytes)");
    auto name = [&](size_t at, std::string& out) {
        const char* p = reinterpret_cast<const char*>(head.data() + at);
        // A field may fill all 12 bytes with no NUL, hence the bounded strnlen; trailing blanks
        // are then cut, so "PIC1" padded with blanks gives "PIC1".
        size_t len = strnlen(p, 12);
        while (len > 0 && p[len - 1] == ' ') --len;
        out.assign(p, len);
        // A name that is empty after trimming, holds a slash or backslash, or contains ".."
        // anywhere is refused, so the images looked up beside the content file stay in its folder.
        return !out.empty() && out.find_first_of("/\\") == std::string::npos && out.find("..") == std::string::npos;
    };
    if (!name(48, first) || !name(60, second))
        return Fail(error, contentFile + ": an image name at offset 48 or 60 is empty or names another folder");
    return true;
}

bool ExportFrame(const ExportFrameInputs& in, const std::string& output, std::string* error) {
    if (!in.copyScript) return Fail(error, "ExportFrame: no script copier");
    std::string player, seed;
    if (!FindInstallPieces("ExportFrame", in.installFolder, "stillplayer.exe", player, seed, error)) return false;
    platform::io::PrivateTempDir work;
    if (!MakeBuildFolder(in.tempFolder, work, error)) return false;
    const std::string copy = work.file("_qvzopk.tps"), description = work.file("_qvzopk.ini");
    std::vector<std::string> frameFiles;
    if (!in.contentName.empty()) {
        std::string first, second;
        if (!ReadFrameImageNames(in.contentName, first, second, error)) return false;
        // Only "bmp" or ".bmp", in any case, picks ".bmp"; every other image type, the empty one
        // included, picks ".jpg".
        const std::string ext = platform::io::EqualsNoCase(in.imageType, "bmp") || platform::io::EqualsNoCase(in.imageType, ".bmp")
                                    ? ".bmp" : ".jpg";
        const std::string folder = FolderOf(in.contentName);
        // Content "/f/p.pcn" with names "A" and "B" and type "jpg" gives the files "/f/p.pcn",
        // "/f/A.jpg" and "/f/B.jpg".
        frameFiles = {in.contentName, folder + "/" + first + ext, folder + "/" + second + ext};
    }
    if (!in.regionName.empty()) frameFiles.push_back(in.regionName);
    if (!in.maskName.empty()) frameFiles.push_back(in.maskName);
    // The layout's texts (the frame's title among them) are read from the ini of the
    // layout's name beside it: it travels with the frame when the frame has one.
    if (!in.contentName.empty()) {
        // For "/f/p.pcn" the texts file is "/f/p.ini", added only when it exists as a regular
        // file.
        const std::string texts = FolderOf(in.contentName) + "/" + StemOf(in.contentName) + ".ini";
        if (IsRegularFile(texts)) frameFiles.push_back(texts);
    }

    platform::io::IniFile ini;
    auto name = [](const std::string& path) { return path.empty() ? std::string() : BaseName(path); };
    // %f always gives six decimals, so a scale of 1.5 is written "1.500000".
    auto number = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", v);
        return std::string(text);
    };
    const std::pair<const char*, std::string> keys[] = {
        {"content", name(in.contentName)},      {"rgn", name(in.regionName)},
        {"mask", name(in.maskName)},            {"image", in.imageType},
        {"fontname", in.fontName},              {"fontsize", std::to_string(in.fontSize)},
        {"fontstyle", std::to_string(in.fontStyle)}, {"background", std::to_string(in.backColor)},
        {"foreground", std::to_string(in.foreColor)}, {"transparent", std::to_string(in.transparent)},
        {"link", in.link},                      {"fitframe", std::to_string(in.fitFrame)},
        {"frameangle", std::to_string(in.frameAngle)}, {"FP_ROTATE", number(in.fpRotate)},
        {"FP_SCALE", number(in.fpScale)},       {"FP_TRANSLATEX", number(in.fpTranslateX)},
        {"FP_TRANSLATEY", number(in.fpTranslateY)},
    };
    for (const auto& [key, value] : keys) {
        // A CR or LF would end the value's ini line early and start another, so any such value
        // fails the export before the description is saved.
        if (value.find_first_of("\r\n") != std::string::npos)
            return Fail(error, std::string("ExportFrame: the value of ") + key + " holds a line break");
        ini.SetString("info", key, value);
    }
    std::string why;
    if (!ini.Save(description, &why)) return Fail(error, why);
    const std::string modelName = BaseName(in.model);
    bool ok = IsPackageFileName(modelName, kPackageMaxEntryName);
    // This failure does not return at once: `ok` carries it past the remaining steps so the script
    // copy and the description are still removed below.
    if (!ok) Fail(error, "ExportFrame: the model name '" + modelName + "' cannot travel in a package");
    if (ok && !in.copyScript(in.script, copy)) ok = Fail(error, "ExportFrame: the script '" + in.script + "' could not be copied");
    if (ok) {
        std::string args;
        if (in.autoPlay) args += Quoted("/p") + " ";
        if (in.autoLoop) args += Quoted("/l") + " ";
        // With both options the arguments read "\"/p\" \"/l\" \"_qvzopk.ini\" \"<model>\"
        // \"_qvzopk.tps\""; their total length is checked in BuildPackage.
        args += Quoted("_qvzopk.ini") + " " + Quoted(modelName) + " " + Quoted("_qvzopk.tps");
        // Entry order is model, script copy, description, player, then the frame files in the
        // order collected above.
        std::vector<std::string> sources = {in.model, copy, description, player};
        sources.insert(sources.end(), frameFiles.begin(), frameFiles.end());
        ok = BuildPackage(work.path(), sources, "stillplayer.exe", args, seed, output, error);
    }
    unlink(copy.c_str());
    unlink(description.c_str());
    return ok;
}

bool PackCAB(const std::string& source, const std::string& nameInCabinet, const std::string& cabinetPath,
             std::string* error) {
    // WriteCabinet takes the target first, unlike PackCAB's source-first order.
    return WriteCabinet(cabinetPath, nameInCabinet, source, error);
}

}  // namespace exportcontrol
