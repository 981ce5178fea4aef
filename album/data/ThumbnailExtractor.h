#pragma once
// Thumbnails and details out of model, script and picture files. Pictures are decoded from
// memory; nothing is written to disk.
#include <cstddef>
#include <optional>
#include <string>

#include "album/data/ByteSource.h"
#include "album/data/DeviceBitmap.h"
#include "album/data/DisplayType.h"
#include "album/data/ModelInfo.h"
#include "album/data/ScriptInfo.h"

namespace album {

class CThumbnailExtractor {
public:
    explicit CThumbnailExtractor(int size = 256) : size_(size) {}

    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }

    // The model's face picture fitted into Size(); none for a file that is not a readable
    // model of the face scene.
    std::optional<DeviceBitmap> ModelThumbnail(const std::string& path) const;
    std::optional<DeviceBitmap> ModelThumbnail(const ByteSource& source) const;
    bool ReadModelInfo(const std::string& path, ModelInfo& out) const;
    bool ReadScriptInfo(const std::string& path, ScriptInfo& out) const;

    // The picture scaled, keeping its aspect, so that its longer side is `box`.
    static DeviceBitmap FitBitmap(const DeviceBitmap& image, int box);
    // The size FitBitmap gives (each side at least 1).
    static void FitSize(int width, int height, int box, int& outWidth, int& outHeight);
    // The picture scaled to exactly width x height.
    static DeviceBitmap ScaleBitmap(const DeviceBitmap& image, int width, int height);
    // A picture file (format by its extension) scaled without keeping the aspect to the
    // kind's box: 132 x 74 for cards, 75 x 75 otherwise.
    static std::optional<DeviceBitmap> LoadScaledPicture(const std::string& path, DisplayType type);

private:
    int size_;
};

}  // namespace album
