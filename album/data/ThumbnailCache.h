#pragma once
// The most recently made thumbnails of the item list: 64 entries, newest first; a new one
// pushes out the one made longest ago. Used by the UI thread only.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "album/data/DeviceBitmap.h"
#include "album/data/DisplayType.h"
#include "album/data/ThumbnailExtractor.h"

namespace album {

class CThumbnailCache {
public:
    static constexpr size_t kCapacity = 64;
    static constexpr int kLargeBox = 75;
    static constexpr int kSmallBox = 30;
    static constexpr int kCardWidth = 132, kCardHeight = 74;
    static constexpr int kSmallCardWidth = 32, kSmallCardHeight = 20;

    // The picture of a script kind (0 to 3); the window side draws them.
    using ScriptPictureProvider = std::function<std::optional<DeviceBitmap>(int kind)>;
    using Bitmap = std::shared_ptr<const DeviceBitmap>;

    explicit CThumbnailCache(ScriptPictureProvider scriptPictures = {});

    void SetScriptPictures(ScriptPictureProvider provider) { scriptPictures_ = std::move(provider); }
    void SetDisplayType(DisplayType type) { type_ = type; }
    DisplayType GetDisplayType() const { return type_; }

    // The thumbnails of folder + file (folder with or without its trailing '/'); with
    // `load` a missing one is made first. Null when there is none.
    Bitmap GetLarge(const std::string& folder, const std::string& file, bool load);
    Bitmap GetSmall(const std::string& folder, const std::string& file, bool load);
    // Drops every entry whose path equals `path` without regard to case.
    void Invalidate(const std::string& path);
    // The entries of `from` (compared without regard to case) answer to `to` from now on.
    void Rename(const std::string& from, const std::string& to);
    void ClearAll();

    size_t Count() const { return entries_.size(); }
    // The paths held, newest first.
    std::deque<std::string> Keys() const;

    static std::string KeyOf(const std::string& folder, const std::string& file);

private:
    struct Entry {
        std::string key;
        Bitmap large, small;
    };
    const Entry* Find(const std::string& key) const;
    const Entry* Load(const std::string& key);

    std::deque<Entry> entries_;  // newest first
    DisplayType type_ = DisplayType::Models;
    ScriptPictureProvider scriptPictures_;
    CThumbnailExtractor extractor_{kLargeBox};
};

}  // namespace album
