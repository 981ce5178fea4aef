/*
 * Gives the album's built-in English texts by message id. Texts holding %s or %d are format
 * strings whose values the callers supply. An id with no text, 13021 among them, gives an empty
 * string, never null, so callers can build a std::string from the result directly.
 */
#include "album/logic/AlbumStrings.h"

namespace album {

const char* DefaultAlbumText(int id) {
    switch (id) {
    case 13010: return "Parlamo 3.0 Zolan Edition";
    case 13011: return "File Already Exists";
    case 13012: return "[Card] and [Frame] cannot be copied in the same category";
    case 13013: return "Cannot move data because of source category is the same as target category";
    case 13014: return "The file '%s' already in this category, do you want to overwrite it ?";
    case 13015: return "Cannot Change its name";
    case 13016: return "Rename Failed";
    case 13017: return "Delete Category Failed";
    case 13018: return "Delete %s";
    case 13019: return "Delete %d items";
    case 13020: return "Delete [%s] category ?";
    case 13022: return "Due to error occur when loading some data, we will try to fix or recover it !";
    case 13023: return "Rename Error . The name cannot be empty !";
    case 13024: return "Rename Error. The name is too long!";
    case 13025: return "Filename";
    case 13026: return "Size";
    case 13027: return "Description";
    case 13028: return "Format";
    case 13029: return "DateTime";
    case 13030: return "Length";
    case 13031: return "Card Name";
    case 13032: return "Frame Name";
    case 13033: return "New Category";
    case 13034: return "sec";
    case 13035: return "Add from Web";
    case 13036: return "Album Control";
    case 13037: return "Album Property Page";
    case 13038: return "General";
    case 13039: return "Could not complete the operation on '%s'";
    case 13040: return "No trash can be used, so nothing was deleted or replaced";
    // Unknown ids fall through to the empty string.
    default: return "";
    }
}

}  // namespace album
