#pragma once
// The scene file reader: loads a .scn file into an SCNSCENE, turns geometries into shapes
// with textures shared through a process-wide pool, and reports problems as plain lines on
// the diagnostics sink.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/io/ByteReader.h"
#include "render/scn/ScnRecords.h"

struct RKTexture;

// Most textures the pool holds at once.
inline constexpr int kScnTexturePoolSize = 128;
// Most folders in the texture search list ("." and Path1 .. Path10 of scnread.ini).
inline constexpr int kScnMaxSearchFolders = 11;

// Rebuilds the texture search list: "." followed by the non-empty values of "Path1" ..
// "Path10" in section "Texture" of "scnread.ini" in the current folder.
void scnReadIni();
// The current search list (for tests and diagnostics).
std::vector<std::string> scnSearchFolders();

// Loads a scene file: 1 loaded, 0 failed (a failed scene is freed before returning). A name
// whose file part has no dot gets ".scn" appended.
int scnRead(const char* name, SCNSCENE* scene);
// The same over bytes already in memory.
int scnReadBytes(std::span<const uint8_t> bytes, SCNSCENE* scene);
// The same again, for bytes read over and over (the built-in scene at every model load): bytes
// equal to those of the last scene this read in whole give a copy of that scene, after the
// lines its read printed.
int scnReadBytesShared(std::span<const uint8_t> bytes, SCNSCENE* scene);
// Fills `to` with a copy of `from` that shares no memory with it: 1, or 0 when memory is
// short (then `to` is left empty).
int scnCopyScene(const SCNSCENE* from, SCNSCENE* to);
// Reads the body of a geometry chunk whose 152-byte head is in `geometry`; `body` holds the
// rest of the chunk. 1 done, 0 failed (what was read stays, with counts that match it).
int scnLoadGeomChunk(platform::io::ByteReader& body, SCNGEOM* geometry);
// Frees every array of the scene and clears the record.
void scnFreeScene(SCNSCENE* scene);

// One shape per material (at least one) for the geometry: 1, or 0 for a missing argument or
// when memory is short. Faces with an index outside the vertex array are dropped.
int scnBuildShapes(const SCNGEOM* geometry, ShowMesh* entry);

// The texture of a map from the pool, or newly loaded into it; none when the file is
// missing, cannot be loaded or the pool is full. May change the extension of map->path to
// ".bmp".
RKTexture* scnGetTexture(SCNMAP* map);
// Deletes every texture of the pool and empties it.
void scnFreeTextures();
// Forgets the pool's entries without deleting their textures (the face scene does this
// before it loads a scene, after it freed the textures of the last one).
void scnClearTexturePool();
// Textures the pool holds (for tests).
int scnTexturePoolCount();

// Formats a line (cut at 255 characters) and sends it with a line end to the diagnostics.
void scnMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
