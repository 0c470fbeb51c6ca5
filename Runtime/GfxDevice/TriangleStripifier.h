#pragma once
// Turns an indexed triangle list into one triangle strip with the same triangles and the
// same winding. Strips grow greedily through shared edges from the least connected
// triangles, three start edges are tried per start and the longest kept, and all strips are
// finally joined through degenerate triangles.
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/GfxDevice/ChunkedArray.h"
#include "Runtime/GfxDevice/TriangleAdjacency.h"

struct StripifyResult
{
    uint32_t stripCount = 0;
    const uint32_t* stripLengths = nullptr;
    // All strips back to back.
    const uint32_t* stripVertices = nullptr;
};

class TriangleStripifier
{
  public:
    TriangleStripifier();

    // Discards earlier state and builds the adjacency; false when it cannot be built (out
    // of memory, or an edge shared by more than two triangles).
    bool Init(uint32_t triangleCount, const uint32_t* indices);
    bool Init(uint32_t triangleCount, const uint16_t* indices);
    // Computes and joins the strips; the result points into this stripifier and lives as long
    // as it does. False when Init did not succeed.
    bool Compute(StripifyResult& result);

  private:
    // Work buffers of one strip attempt.
    struct Attempt
    {
        dynamic_array<uint32_t> vertices{kMemGfxDevice};
        dynamic_array<uint32_t> triangles{kMemGfxDevice};
        dynamic_array<uint8_t> flags{kMemGfxDevice};
        uint32_t length = 0;
        uint32_t forwardLength = 0;
    };

    void ResetState();
    bool ComputeStrips();
    bool ComputeLongestStrip(uint32_t start, Attempt& best, Attempt& work);
    bool RunAttempt(uint32_t start, uint32_t p, uint32_t q, Attempt& work);
    uint32_t Track(uint32_t triangle, uint32_t p, uint32_t q, int direction, uint32_t* vertices,
                   uint32_t vertexRoom, uint32_t* triangles, uint32_t triangleRoom, uint8_t* flags) const;
    bool AppendStrip(const uint32_t* vertices, uint32_t length);
    bool ConnectAllStrips(const uint32_t* lengths, const uint32_t* vertices);

    TriangleAdjacency m_Adjacency;
    dynamic_array<uint8_t> m_Used;
    bool m_Initialized = false;
    uint32_t m_StripCount = 0;
    ChunkedArray m_StripLengths;
    ChunkedArray m_StripVertices;
    ChunkedArray m_Joined;
    uint32_t m_JoinedLength = 0;
};

// Installs the stripifier as the engine core's triangle stripifier (StripifyTriangles).
// Called once at graphics start-up.
void RegisterTriangleStripifier();
