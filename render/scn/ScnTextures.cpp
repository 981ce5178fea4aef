// The texture search list and the process-wide texture pool of the scene reader.
#include <sys/stat.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"
#include "render/RKContext.h"
#include "render/RKImageLoad.h"
#include "render/RKPixels.h"
#include "render/RKTexture.h"
#include "render/scn/ScnRead.h"

namespace {

struct PoolEntry {
    SCNMAP map;
    RKTexture* texture;
};

PoolEntry g_pool[kScnTexturePoolSize];
std::vector<std::string> g_searchFolders = {"."};

// Most mip level files looked for beside a "_L1" texture.
constexpr int kMaxLevels = 16;

bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file itself, or one whose name differs only in letter case.
std::string Existing(const std::string& path) {
    const std::string native = platform::io::ToNativeSeparators(path);
    if (IsFile(native)) return native;
    const std::string other = platform::io::FindCaseInsensitive(native);
    return IsFile(other) ? other : std::string();
}

// An image as 24-bit R, G, B pixels, or none (with its message).
RKImage Load24(const std::string& path, int& width, int& height) {
    int bits = 0;
    RKImage image = rkLoadImage(path, &width, &height, &bits);
    if (image && bits == 32) {
        scnMessage("Unsupported image depth : %d", bits);
        return nullptr;
    }
    if (image && bits == 8) {
        RKImage rgb(new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 3]);
        if (!rgb) {
            scnMessage("Cannot allocate memory (%s:%d)", "ScnRead/Texture", __LINE__);
            return nullptr;
        }
        rkPaletteToRgb(width, height, image.get(), rgb.get());
        return rgb;
    }
    if (!image || bits != 24) {
        scnMessage("Cannot load %s\n", path.c_str());
        return nullptr;
    }
    return image;
}

}  // namespace

void scnReadIni() {
    g_searchFolders = {"."};
    platform::io::IniFile ini;
    if (!ini.Load(platform::io::FindCaseInsensitive("scnread.ini"))) return;
    for (int i = 1; i <= 10 && int(g_searchFolders.size()) < kScnMaxSearchFolders; ++i) {
        std::string folder = ini.GetString("Texture", "Path" + std::to_string(i));
        if (folder.empty()) continue;
        if (folder.size() > 255) folder.resize(255);
        g_searchFolders.push_back(platform::io::ToNativeSeparators(folder));
    }
}

std::vector<std::string> scnSearchFolders() { return g_searchFolders; }

RKTexture* scnGetTexture(SCNMAP* map) {
    if (!map) return nullptr;
    map->path[sizeof map->path - 1] = '\0';
    map->name[sizeof map->name - 1] = '\0';

    // 1. Already in the pool?
    int freeEntry = -1;
    for (int i = 0; i < kScnTexturePoolSize; ++i) {
        if (g_pool[i].texture) {
            if (std::strcmp(g_pool[i].map.path, map->path) == 0) return g_pool[i].texture;
        } else if (freeEntry < 0) {
            freeEntry = i;
        }
    }
    if (freeEntry < 0) {
        scnMessage("Texture Pool full, cannot add any more");
        return nullptr;
    }

    // 2. Find the file: a bare name as it stands first, then the name part with the
    // extension ".bmp" in every folder of the search list. Both separators are accepted.
    const std::string stored = map->path;
    const size_t cut = stored.find_last_of("\\/");
    std::string found;
    if (cut == std::string::npos) found = Existing(stored);
    std::string namePart = cut == std::string::npos ? stored : stored.substr(cut + 1);
    const size_t dot = namePart.find_last_of('.');
    namePart = (dot == std::string::npos ? namePart : namePart.substr(0, dot)) + ".bmp";
    const std::string renamed = (cut == std::string::npos ? std::string() : stored.substr(0, cut + 1)) + namePart;
    if (renamed.size() < sizeof map->path) std::memcpy(map->path, renamed.c_str(), renamed.size() + 1);
    for (size_t i = 0; found.empty() && i < g_searchFolders.size(); ++i)
        found = Existing(g_searchFolders[i] + "/" + namePart);
    if (found.empty()) return nullptr;

    // 3. The image, and the mip level files beside a "_L1" image.
    int width = 0, height = 0;
    RKImage image = Load24(found, width, height);
    if (!image) return nullptr;
    std::vector<std::string> levelFiles;
    if (found.size() >= 8 && found.compare(found.size() - 7, 3, "_L1") == 0) {
        const std::string base = found.substr(0, found.size() - 7);
        for (int level = 2; level <= kMaxLevels; ++level) {
            const std::string file = base + "_L" + std::to_string(level) + ".bmp";
            if (!IsFile(file)) break;
            levelFiles.push_back(file);
        }
    }

    RKTexture* texture = rkCreateTextureEx(RK_TEXTURE_FORMAT_BGR24, width, height, nullptr,
                                           int32_t(levelFiles.size() + 1), 6);
    if (!texture) return nullptr;
    rkLoadTextureLevel(texture, 2, 1, image.get());
    for (size_t i = 0; i < levelFiles.size(); ++i) {
        int w = 0, h = 0;
        RKImage level = Load24(levelFiles[i], w, h);
        // The texture takes images of its own size only; a level of another size would be
        // read past its end.
        if (level && (w != width || h != height)) {
            scnMessage("Cannot load %s\n", levelFiles[i].c_str());
            level.reset();
        }
        if (level) rkLoadTextureLevel(texture, 2, int(i + 2), level.get());
    }
    rkCommitTexture(texture);
    g_pool[freeEntry].map = *map;
    g_pool[freeEntry].texture = texture;
    return texture;
}

void scnFreeTextures() {
    for (PoolEntry& e : g_pool) {
        if (e.texture) rkDeleteTexture(e.texture);
        e = PoolEntry{};
    }
}

void scnClearTexturePool() {
    for (PoolEntry& e : g_pool) e = PoolEntry{};
}

int scnTexturePoolCount() {
    int n = 0;
    for (const PoolEntry& e : g_pool) n += e.texture != nullptr;
    return n;
}
