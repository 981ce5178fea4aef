/*
 * Maps a last-error code of the media export to the message it shows: a literal text, a resource
 * string id, or nothing.
 */
#include "exportcontrol/control/ExportErrors.h"

namespace exportcontrol {

ExportErrorMessage MessageForExportError(int code) {
    using Kind = ExportErrorMessage::Kind;
    switch (code) {
    case 2: case 4: case 5: return {Kind::Literal, "Error in opening media file !", 0};
    case 3: return {Kind::Resource, {}, 61746};
    case 6: return {Kind::Literal, "Error in reading media file !", 0};
    case 7: case 8: case 9: case 10: case 11: case 17: return {Kind::Literal, "Create Object", 0};
    case 12: return {Kind::Resource, {}, 61880};
    case 13: return {Kind::Resource, {}, 61881};
    case 14: return {Kind::Resource, {}, 61801};
    case 15: return {Kind::Resource, {}, 61846};
    case 16: return {Kind::Resource, {}, 61891};
    case 18: return {Kind::Literal, "Operate Object", 0};
    // Any code not listed, such as 0, 1 or anything above 18, shows nothing.
    default: return {};
    }
}

}  // namespace exportcontrol
