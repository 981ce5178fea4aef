/*
 * Builds and edits RKShape records: a vertex array, an optional 16-bit index list, bounds, a
 * material and texture pointers. Ownership bits in flags tell rkFreeShape what to release. The
 * record comes from new; the vertices and indices come from malloc or realloc. rkAddVertex and
 * rkAddIndex grow owned arrays by 16 and 128 elements, and a borrowed array is never grown or
 * freed. rkCopyShape duplicates the arrays; rkCompactShape also drops vertices no index uses and
 * renumbers the indices.
 */
#include "render/RKShape.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "render/RKDebug.h"

void rkResetBounds(float mx[3], float mn[3]) {
    for (int i = 0; i < 3; ++i) {
        // The bounds start inverted so the first point sets both ends. An empty shape keeps max =
        // −FLT_MAX and min = FLT_MAX.
        mx[i] = -FLT_MAX;
        mn[i] = FLT_MAX;
    }
}

void* rkGrowBuffer(void** buffer, int count, int add, int elementSize) {
    if (!buffer || count < 0 || add < 0 || elementSize <= 0) return nullptr;
    const size_t oldBytes = size_t(count) * size_t(elementSize);
    const size_t newBytes = (size_t(count) + size_t(add)) * size_t(elementSize);
    // A zero-byte first request still allocates 1 byte, so success always gives a non-null
    // pointer.
    void* grown = *buffer ? std::realloc(*buffer, newBytes) : std::calloc(1, newBytes ? newBytes : 1);
    // If realloc fails, *buffer still holds the old block unchanged.
    if (!grown) return nullptr;
    // Zeroing the new tail makes grown elements start zeroed, matching the calloc path.
    if (*buffer && newBytes > oldBytes) std::memset(static_cast<char*>(grown) + oldBytes, 0, newBytes - oldBytes);
    *buffer = grown;
    return grown;
}

RKShape* rkCreateShape(int32_t primitiveType, int32_t lightingMode, int indexed) {
    // Value-initialisation zeroes every field, pointers and counts included.
    RKShape* s = new (std::nothrow) RKShape{};
    if (!s) return nullptr;
    s->primitiveType = primitiveType;
    s->lightingMode = lightingMode;
    // Only the record is owned at first; MakeRoom sets the buffer bits when it allocates.
    s->flags = RK_SHAPE_OWNS_RECORD | (indexed ? uint32_t(RK_SHAPE_INDEXED) : 0u);
    return s;
}

namespace {

template <class T>
T* CopyBlock(const T* src, int count) {
    T* out = static_cast<T*>(std::malloc(size_t(count) * sizeof(T)));
    if (out) std::memcpy(out, src, size_t(count) * sizeof(T));
    return out;
}

}  // namespace

RKShape* rkCopyShape(const RKShape* src) {
    if (!src) return nullptr;
    RKShape* s = new (std::nothrow) RKShape{};
    if (!s) return nullptr;
    s->id = src->id;
    s->primitiveType = src->primitiveType;
    s->lightingMode = src->lightingMode;
    // The array pointers stay null unless copied below, so inherited ownership bits only meet null
    // or freshly copied arrays.
    s->flags = src->flags | RK_SHAPE_OWNS_RECORD;
    if (src->vertexCount > 0 && src->vertices) {
        s->vertices = CopyBlock(src->vertices, src->vertexCount);
        if (!s->vertices) {
            delete s;
            return nullptr;
        }
        // Capacity equals count, so the next add reallocates.
        s->vertexCount = s->vertexCapacity = src->vertexCount;
        s->flags |= RK_SHAPE_OWNS_VERTICES;
    }
    if ((src->flags & RK_SHAPE_INDEXED) && src->indexCount > 0 && src->indices) {
        s->indices = CopyBlock(src->indices, src->indexCount);
        if (!s->indices) {
            std::free(s->vertices);
            delete s;
            return nullptr;
        }
        s->indexCount = s->indexCapacity = src->indexCount;
        s->flags |= RK_SHAPE_OWNS_INDICES;
    }
    s->material = src->material;
    std::memcpy(s->boundsMax, src->boundsMax, sizeof s->boundsMax);
    std::memcpy(s->boundsMin, src->boundsMin, sizeof s->boundsMin);
    // Texture and user pointers are shared, not duplicated.
    s->texture = src->texture;
    s->texture2 = src->texture2;
    s->user = src->user;
    return s;
}

RKShape* rkCompactShape(const RKShape* src) {
    if (!src || !(src->flags & RK_SHAPE_INDEXED)) return nullptr;
    const int vcount = src->vertices ? src->vertexCount : 0;
    const int icount = src->indices ? src->indexCount : 0;
    std::vector<int> newPos;
    try {
        newPos.assign(size_t(vcount > 0 ? vcount : 0), -1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Mark the vertices the index list uses, then number them 0, 1, 2 ... in their order.
    for (int i = 0; i < icount; ++i) {
        // Indices are unsigned, so only the upper bound needs checking.
        if (src->indices[i] >= vcount) {
            rkDebugPrint("Index %d out of range in rkCompactShape", int(src->indices[i]));
            return nullptr;
        }
        newPos[src->indices[i]] = 0;
    }
    int used = 0;
    for (int v = 0; v < vcount; ++v)
        if (newPos[v] == 0) newPos[v] = used++;
    RKShape* s = rkCreateShape(src->primitiveType, src->lightingMode, 1);
    if (!s) return nullptr;
    // All three ownership bits are set even when an array stays null, which rkFreeShape treats as
    // nothing to free.
    s->flags = src->flags | RK_SHAPE_OWNS_RECORD | RK_SHAPE_OWNS_VERTICES | RK_SHAPE_OWNS_INDICES;
    if (used > 0) {
        s->vertices = static_cast<RKVertex*>(std::malloc(size_t(used) * sizeof(RKVertex)));
        if (!s->vertices) {
            delete s;
            return nullptr;
        }
        for (int v = 0; v < vcount; ++v)
            if (newPos[v] >= 0) s->vertices[newPos[v]] = src->vertices[v];
    }
    if (icount > 0) {
        s->indices = static_cast<uint16_t*>(std::malloc(size_t(icount) * sizeof(uint16_t)));
        if (!s->indices) {
            std::free(s->vertices);
            delete s;
            return nullptr;
        }
        for (int i = 0; i < icount; ++i) s->indices[i] = uint16_t(newPos[src->indices[i]]);
    }
    s->vertexCount = s->vertexCapacity = used;
    s->indexCount = s->indexCapacity = icount;
    s->material = src->material;
    std::memcpy(s->boundsMax, src->boundsMax, sizeof s->boundsMax);
    std::memcpy(s->boundsMin, src->boundsMin, sizeof s->boundsMin);
    s->texture = src->texture;
    s->texture2 = src->texture2;
    // Unlike rkCopyShape, user is not copied and stays zero from rkCreateShape.
    return s;
}

void rkFreeShape(RKShape* s) {
    if (!s) return;
    // Borrowed arrays are only detached, never freed.
    if ((s->flags & RK_SHAPE_OWNS_VERTICES) && s->vertices) std::free(s->vertices);
    if ((s->flags & RK_SHAPE_OWNS_INDICES) && s->indices) std::free(s->indices);
    s->vertices = nullptr;
    s->indices = nullptr;
    // A record not created by these functions is only emptied; its owner keeps it.
    if (s->flags & RK_SHAPE_OWNS_RECORD) delete s;
}

void rkResetShape(RKShape* s) {
    // Counts drop to zero but the arrays and capacities stay for reuse.
    s->vertexCount = 0;
    s->indexCount = 0;
    s->texture = nullptr;
    s->texture2 = nullptr;
    rkResetBounds(s->boundsMax, s->boundsMin);
}

namespace {

// Room for one more element; false when the buffer is borrowed and full or cannot grow.
template <class T>
bool MakeRoom(RKShape* s, T*& buffer, int32_t count, int32_t& capacity, uint32_t ownedBit, int growBy) {
    if (count < capacity) return true;
    // With no array yet, growBy elements are allocated and the shape takes ownership.
    if (!buffer) {
        void* fresh = nullptr;
        if (!rkGrowBuffer(&fresh, 0, growBy, sizeof(T))) return false;
        buffer = static_cast<T*>(fresh);
        capacity = growBy;
        s->flags |= ownedBit;
        return true;
    }
    // A full borrowed array cannot grow, so the add fails with −1.
    if (!(s->flags & ownedBit)) return false;
    void* grown = buffer;
    if (!rkGrowBuffer(&grown, capacity, growBy, sizeof(T))) return false;
    buffer = static_cast<T*>(grown);
    capacity += growBy;
    return true;
}

}  // namespace

int rkAddVertex(RKShape* s, const RKVertex& v) {
    if (!s) return -1;
    if (!MakeRoom(s, s->vertices, s->vertexCount, s->vertexCapacity, RK_SHAPE_OWNS_VERTICES, 16)) return -1;
    s->vertices[s->vertexCount] = v;
    // Returns the new vertex's position, then advances the count.
    return s->vertexCount++;
}

int rkSetVertex(RKShape* s, int i, const RKVertex& v) {
    // s is not checked for null, unlike in rkAddVertex.
    if (i < 0 || i >= s->vertexCount) return 0;
    s->vertices[i] = v;
    return 1;
}

RKVertex* rkGetVertex(RKShape* s, int i) {
    if (i < 0 || i >= s->vertexCount) return nullptr;
    return s->vertices + i;
}

int rkAddIndex(RKShape* s, uint16_t value) {
    if (!s) return -1;
    if (!MakeRoom(s, s->indices, s->indexCount, s->indexCapacity, RK_SHAPE_OWNS_INDICES, 128)) return -1;
    s->indices[s->indexCount] = value;
    return s->indexCount++;
}

int rkSetIndex(RKShape* s, int i, uint16_t value) {
    if (i < 0 || i >= s->indexCount) return 0;
    s->indices[i] = value;
    return 1;
}

uint16_t rkGetIndex(const RKShape* s, int i) {
    // Out of range gives 0xFFFF.
    if (i < 0 || i >= s->indexCount) return 0xFFFF;
    return s->indices[i];
}

// Recomputes the bounds from the current vertices, stores them in the shape, and returns max then
// min in out.
void rkGetShapeBounds(RKShape* s, float out[6]) {
    float mx[3], mn[3];
    rkResetBounds(mx, mn);
    for (int i = 0; i < s->vertexCount; ++i) {
        const float p[3] = {s->vertices[i].x, s->vertices[i].y, s->vertices[i].z};
        for (int k = 0; k < 3; ++k) {
            if (p[k] > mx[k]) mx[k] = p[k];
            if (p[k] < mn[k]) mn[k] = p[k];
        }
    }
    std::memcpy(s->boundsMax, mx, sizeof mx);
    std::memcpy(s->boundsMin, mn, sizeof mn);
    std::memcpy(out, mx, sizeof mx);
    std::memcpy(out + 3, mn, sizeof mn);
}
