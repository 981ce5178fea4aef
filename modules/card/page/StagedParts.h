#pragma once
// The files a card page shows, copied under generated names into the page's private work
// folder: the page and the e-card refer to these copies only, so neither names a file of
// the user's and an e-card holds exactly what its page shows. A page on the disk names
// them by their file:// URLs; the page inside an archive by their Content-IDs, as
// browsers load no file:// URL from an archive.
#include "modules/card/page/CardPageInputs.h"

#include <string>
#include <vector>

namespace card::page {

enum class PartRole {
    Background, Music, Pause, Play, Stop, PauseDown, PauseOver, PlayDown, PlayOver, StopDown, StopOver, Loading,
    EffectPicture,
    Face,  // the model's photo, made for the page (not a copy)
};

struct StagedPart {
    PartRole role;
    std::string source;  // the file shown (empty when it could not be found)
    std::string staged;  // its copy in the work folder (empty when there is none)
    std::string url;     // the copy's file:// URL
    std::string contentId;  // its name in an archive ("cid:" + contentId in the archive's page)
};

struct StagedParts {
    // In the order an e-card holds them (after the page).
    std::vector<StagedPart> parts;
    const StagedPart* Find(PartRole role) const;
    std::vector<const StagedPart*> EffectPictures() const;
};

// The button picture suffixes in the order of PartRole::Pause .. StopOver.
const char* ButtonSuffix(PartRole role);

// Copies what `in` shows into `workFolder` (emptied of earlier copies first). The music
// is taken only when chosen and not "None", the effect pictures only when an effect is
// chosen. A file that is missing keeps its place with no copy. Last comes the face at
// rest, the model's photo fitted into the player's box as a JPEG, which a page shows in
// the head's place where no player runs; a model without a readable photo has none.
// False with a reason when a copy cannot be written.
bool StageParts(const CardPageInputs& in, const std::string& workFolder, StagedParts& out,
                std::string* error = nullptr);

}  // namespace card::page
