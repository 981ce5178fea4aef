#pragma once
// The item reader over the album's data layer: the record of each kind and its column
// texts (models: name, size, picture format, date; scripts: name, size, length, date;
// cards and frames: name, description).
#include "album/logic/ItemReader.h"

namespace album {

class AlbumStrings;

class AlbumItemReader : public ItemReader {
public:
    // `strings` gives the word after a script's length; it must answer from any thread.
    explicit AlbumItemReader(const AlbumStrings& strings);
    bool Read(DisplayType type, const std::string& folder, const std::string& fileName, AlbumEntry* out) override;

private:
    std::string secondsWord_;
};

}  // namespace album
