/*
 * Loads a content file and its pictures into a LoadedContent, turning every failure into a thrown
 * CContentError. ReadContent resolves the path, reads at most kMaxContentFileBytes, parses, and
 * loads the background. Unless flags is kNoWindowRegion, it then builds the window region from
 * that background, and finally loads the face. On each failure it frees the GDI objects read so
 * far and stores a one-line detail before throwing.
 */
#include "panel/content/ContentLoader.h"

#include <vector>

#include "panel/content/BitmapPath.h"
#include "panel/content/Content.h"
#include "panel/content/ContentError.h"
#include "panel/draw/PictureFiles.h"
#include "panel/region/RegionCache.h"
#include "platform/io/FileIO.h"
#include "platform/win/Gdi.h"

namespace panel {

using namespace platform::win;

void LoadedContent::Free() {
    if (background) DeleteObject(background);
    if (face) DeleteObject(face);
    if (region) DeleteObject(region);
    // The handles are nulled, so a second Free deletes nothing twice.
    background = face = nullptr;
    region = nullptr;
}

std::string ContentFilePath(const char* contentPath, const char* contentFile) {
    std::string path = contentPath ? contentPath : "";
    // Examples: "c:\data" plus "a.cnt" gives "c:\data\a.cnt"; a path already ending in a slash
    // gets none added; an empty path gives the bare file name.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + (contentFile ? contentFile : "");
}

void ReadContent(const char* contentPath, const char* contentFile, const char* imagePath, const char* imageExt,
                 DWORD flags, HWND regionWindow, LoadedContent& out) {
    // The detail is set after Free, which only touches handles, so the caller gets the message but
    // no half-loaded objects.
    auto fail = [&](int code, std::string detail) {
        out.Free();
        out.detail = std::move(detail);
        throw CContentError(code);
    };
    const std::string stored = ContentFilePath(contentPath, contentFile);
    const std::string path = ResolveDataPath(stored);
    if (path.empty()) fail(kCntErrOpen, stored + ": no such file");
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::io::ReadFileBytes(path, bytes, &error, kMaxContentFileBytes)) fail(kCntErrOpen, error);
    std::string why;
    if (int code = ParseContentFile(bytes, out.file, &why))
        fail(code, path + ": " + (why.empty() ? std::string(ContentErrorText(code)) : why));

    const std::string folder = imagePath ? imagePath : "";
    const std::string ext = imageExt ? imageExt : "";
    out.background = LoadContentImage(folder, out.file.backgroundName, ext, &error);
    if (!out.background) fail(kCntErrBackground, error);
    // The region comes from the background bitmap, so it can only be built after that bitmap
    // loads.
    if (flags != kNoWindowRegion) {
        out.region = ContentBackgroundRegion(folder, JoinImageExtension(out.file.backgroundName, ext), regionWindow,
                                             out.background);
        if (!out.region) fail(kCntErrRegion, out.file.backgroundName + ": every pixel has the transparent colour");
    }
    out.face = LoadContentImage(folder, out.file.faceName, ext, &error);
    // The face is loaded last, so its failure also frees the background and the region.
    if (!out.face) fail(kCntErrFace, error);
}

}  // namespace panel
