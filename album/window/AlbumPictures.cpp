/*
 * Maps a resource id to the bytes of one compiled-in picture. Bitmaps and icons have separate
 * tables whose ids overlap (13022 and 13023 are in both), so the caller must choose the table.
 * Each known id forwards to its own accessor. An unknown id yields an empty span, which
 * CResourceDll reads as "not available".
 */
#include "album/window/AlbumPictures.h"

namespace album::pictures {
std::span<const uint8_t> Bitmap13017();
std::span<const uint8_t> Bitmap13018();
std::span<const uint8_t> Bitmap13019();
std::span<const uint8_t> Bitmap13020();
std::span<const uint8_t> Bitmap13021();
std::span<const uint8_t> Bitmap13022();
std::span<const uint8_t> Bitmap13023();
std::span<const uint8_t> Icon13022();
std::span<const uint8_t> Icon13023();
std::span<const uint8_t> Icon13024();
std::span<const uint8_t> Icon13025();
std::span<const uint8_t> Icon13026();
std::span<const uint8_t> Icon13027();
std::span<const uint8_t> Icon13028();
std::span<const uint8_t> Icon14013();
}  // namespace album::pictures

namespace album {

std::span<const uint8_t> BuiltinBitmapBytes(int id) {
    switch (id) {
    case 13017: return pictures::Bitmap13017();
    case 13018: return pictures::Bitmap13018();
    case 13019: return pictures::Bitmap13019();
    case 13020: return pictures::Bitmap13020();
    case 13021: return pictures::Bitmap13021();
    case 13022: return pictures::Bitmap13022();
    case 13023: return pictures::Bitmap13023();
    // Ids outside this table give an empty span rather than failing, including ids that exist only
    // as icons, such as 13024.
    default: return {};
    }
}

std::span<const uint8_t> BuiltinIconBytes(int id) {
    switch (id) {
    case 13022: return pictures::Icon13022();
    case 13023: return pictures::Icon13023();
    case 13024: return pictures::Icon13024();
    case 13025: return pictures::Icon13025();
    case 13026: return pictures::Icon13026();
    case 13027: return pictures::Icon13027();
    case 13028: return pictures::Icon13028();
    case 14013: return pictures::Icon14013();
    default: return {};
    }
}

}  // namespace album
