#pragma once
// What makes one choice page (a card, a frame, a model or a script chosen in an album):
// its layout, texts, children, album set-up, link file and messages. The card module and
// the messenger each have their three.
#include <string>
#include <vector>

#include "modules/common/AlbumRoots.h"
#include "modules/common/CAlbum.h"

namespace modules {

enum class ChoiceKind { Card, Frame, Model, Script };

struct ChoicePageParams {
    ChoiceKind kind;
    const char* layout;   // in the Content folder
    const char* section;  // of qvzoui.ini, the page's texts
    std::vector<const char*> children;  // the mapping, in code order
    // Command children (null: the page has none).
    const char* ok;
    const char* cancel;
    const char* launch;
    const char* create;
    const char* edit;
    const char* www;
    const char* preview;  // the script preview switch
    int albumId;          // the album host's and the control's child id
    AlbumDisplay display;
    const char* albumLayout;
    const char* albumToolbar;
    AlbumRoot root;        // its "root.ini" is the album's category file
    const char* linkFile;  // in the program folder
    // Set-up failures.
    int mappingError, albumWindowError, albumControlError, contentFolderError, albumLayoutError, toolbarError,
        leftImageError, rightImageError;
    bool handOverLinks;  // the hand cursor over children whose name starts after "#"
};

// The card module's pages (Card, Model, Script) and the messenger's (Frame, Model, Script).
const ChoicePageParams& CardChoicePage(ChoiceKind kind);
const ChoicePageParams& MessengerChoicePage(ChoiceKind kind);

}  // namespace modules
