#pragma once
// Records of the scene file (.scn) as the reader keeps them in memory. The file layout of
// each record is described beside it; the reader checks every size before it copies.
#include <cstdint>

struct RKShape;

// File header: "SCN" and a zero byte, version 0x00010000 (not checked), chunk count; the
// chunks start at offset 256.
struct SCNHEADER {
    char magic[4];
    uint32_t version;
    uint32_t chunkCount;
};
static_assert(sizeof(SCNHEADER) == 12);

// The 104-byte head of every chunk: type, size of the whole chunk, name, and the matrix from
// object to scene (row vectors, translation in elements 12-14).
struct SCNCHUNK {
    uint32_t type;
    uint32_t size;
    char name[32];
    float matrix[16];
};
static_assert(sizeof(SCNCHUNK) == 104);

// A texture map of a material (180 bytes): kind and flags of the modelling tool, amount,
// map name, image path.
struct SCNMAP {
    int32_t kind[4];
    float amount;
    char name[32];
    char path[128];
};
static_assert(sizeof(SCNMAP) == 180);

struct SCNMATERIAL {
    char name[32];
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float power;
    uint8_t reserved[32];
    SCNMAP map1;  // the texture map
    SCNMAP map2;  // used when its name is not empty
};
static_assert(sizeof(SCNMATERIAL) == 464);

// 36 bytes: position, normal, texture coordinates, colour (red in bits 31-24, green 23-16,
// blue 15-8).
struct SCNVERTEX {
    float x, y, z, nx, ny, nz, u, v;
    uint32_t colour;
};
static_assert(sizeof(SCNVERTEX) == 36);

// 16 bytes: three vertex indices and a material index.
struct SCNFACE {
    int32_t vertex[3];
    int32_t material;
};
static_assert(sizeof(SCNFACE) == 16);

// A named vertex group: in the file a 48-byte head (name, member count, a reserved word,
// two words without meaning) followed by the membership flags and the weights.
struct SCNGROUP {
    char name[32];
    int32_t memberCount;
    int32_t reserved;
    int32_t* flags;
    float* weights;
};

// A geometry chunk (type 1): the 152-byte head (common head, second name, counts) and the
// arrays read from its body.
struct SCNGEOM {
    SCNCHUNK head;
    char objectName[32];
    int32_t materialCount;
    int32_t vertexCount;
    int32_t faceCount;
    int32_t groupCount;
    SCNMATERIAL* materials;
    SCNVERTEX* vertices;
    SCNFACE* faces;
    SCNGROUP* groups;
};

// A type-2 chunk: n points of three floats and m vertices of the 44-byte vertex layout.
struct SCNPOINTSET {
    SCNCHUNK head;
    int32_t pointCount;
    int32_t vertexCount;
    float (*points)[3];
    uint8_t (*vertices)[44];
};

// Camera (type 3), light (type 4) and the records of types 10 and 11: the first bytes of
// the chunk, kept as read (nothing in the system reads inside them).
struct SCNCAMERA {
    uint8_t bytes[132];
};
struct SCNLIGHT {
    uint8_t bytes[120];
};
struct SCNRECORD10 {
    uint8_t bytes[216];
};
struct SCNRECORD11 {
    uint8_t bytes[1140];
};

struct SCNSCENE {
    // counts of chunk types 1, 2, 3, 4, 10 and 11
    int32_t geometryCount, pointSetCount, cameraCount, lightCount, record10Count, record11Count;
    int32_t reserved;
    SCNGEOM* geometries;
    SCNPOINTSET* pointSets;
    SCNLIGHT* lights;
    SCNCAMERA* cameras;
    SCNRECORD10* records10;
    SCNRECORD11* records11;
};

// One scene geometry turned into shapes (one per material, at least one; all share the
// first shape's vertices). Filled by scnBuildShapes; the face scene owns it.
struct ShowMesh {
    int32_t loaded;
    int32_t shapeCount;
    const SCNGEOM* geometry;
    RKShape** shapes;
    void* scratch;
};
