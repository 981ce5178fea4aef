/*
 * Keeps up to 64 large and small thumbnail pairs, keyed by the joined folder and file path, with
 * the newest at the front of a deque. A lookup scans for an exact key. On a miss with `load` set,
 * Load builds the pair for the current display type, pushes it to the front and drops the back
 * entry when the cache is full. A found entry is not moved forward, so eviction follows the order
 * in which entries were made, not the order of use. Invalidate and Rename match keys without
 * regard to case.
 */
#include "album/data/ThumbnailCache.h"

#include "platform/io/Paths.h"

namespace album {

CThumbnailCache::CThumbnailCache(ScriptPictureProvider scriptPictures) : scriptPictures_(std::move(scriptPictures)) {}

std::string CThumbnailCache::KeyOf(const std::string& folder, const std::string& file) {
    // Example: ("a/", "b") and ("a", "b") both give "a/b"; an empty folder gives just "b".
    if (folder.empty() || folder.back() == '/') return folder + file;
    return folder + "/" + file;
}

const CThumbnailCache::Entry* CThumbnailCache::Find(const std::string& key) const {
    for (const Entry& e : entries_)
        if (e.key == key) return &e;
    return nullptr;
}

const CThumbnailCache::Entry* CThumbnailCache::Load(const std::string& key) {
    Entry e;
    e.key = key;
    switch (type_) {
    case DisplayType::Models:
        if (auto large = extractor_.ModelThumbnail(key)) {
            e.small = std::make_shared<DeviceBitmap>(CThumbnailExtractor::FitBitmap(*large, kSmallBox));
            e.large = std::make_shared<DeviceBitmap>(std::move(*large));
        }
        break;
    case DisplayType::Scripts: {
        ScriptInfo info;
        // A script whose header cannot be read is drawn as kind 0.
        const int kind = extractor_.ReadScriptInfo(key, info) ? info.kind : 0;
        // Without a provider, a script gets no bitmap and so no entry.
        if (scriptPictures_)
            if (auto large = scriptPictures_(kind)) {
                e.small = std::make_shared<DeviceBitmap>(CThumbnailExtractor::FitBitmap(*large, kSmallBox));
                e.large = std::make_shared<DeviceBitmap>(std::move(*large));
            }
        break;
    }
    case DisplayType::Cards:
        // A card's small bitmap is stretched to exactly 32 x 20, while the other types fit theirs
        // into a 30-pixel box.
        if (auto large = CThumbnailExtractor::LoadScaledPicture(key, type_)) {
            e.small = std::make_shared<DeviceBitmap>(
                CThumbnailExtractor::ScaleBitmap(*large, kSmallCardWidth, kSmallCardHeight));
            e.large = std::make_shared<DeviceBitmap>(std::move(*large));
        }
        break;
    case DisplayType::Frames:
        if (auto large = CThumbnailExtractor::LoadScaledPicture(key, type_)) {
            e.small = std::make_shared<DeviceBitmap>(CThumbnailExtractor::FitBitmap(*large, kSmallBox));
            e.large = std::make_shared<DeviceBitmap>(std::move(*large));
        }
        break;
    }
    // Nothing is stored for a failed or empty picture, so every later call with `load` tries
    // again.
    if (!e.small || e.small->Empty()) return nullptr;
    // Dropping the oldest entry before the insert keeps the count at 64 or below.
    if (entries_.size() >= kCapacity) entries_.pop_back();
    entries_.push_front(std::move(e));
    return &entries_.front();
}

CThumbnailCache::Bitmap CThumbnailCache::GetLarge(const std::string& folder, const std::string& file, bool load) {
    const std::string key = KeyOf(folder, file);
    const Entry* e = Find(key);
    if (!e && load) e = Load(key);
    // The shared pointer keeps the bitmap alive even after its entry is evicted or invalidated.
    return e ? e->large : nullptr;
}

CThumbnailCache::Bitmap CThumbnailCache::GetSmall(const std::string& folder, const std::string& file, bool load) {
    const std::string key = KeyOf(folder, file);
    const Entry* e = Find(key);
    if (!e && load) e = Load(key);
    return e ? e->small : nullptr;
}

void CThumbnailCache::Invalidate(const std::string& path) {
    std::erase_if(entries_, [&](const Entry& e) { return platform::io::EqualsNoCase(e.key, path); });
}

void CThumbnailCache::Rename(const std::string& from, const std::string& to) {
    for (Entry& e : entries_)
        if (platform::io::EqualsNoCase(e.key, from)) e.key = to;
}

void CThumbnailCache::ClearAll() { entries_.clear(); }

std::deque<std::string> CThumbnailCache::Keys() const {
    std::deque<std::string> keys;
    for (const Entry& e : entries_) keys.push_back(e.key);
    return keys;
}

}  // namespace album
