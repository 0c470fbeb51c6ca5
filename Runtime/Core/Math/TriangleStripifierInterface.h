#pragma once
// The core converts triangle lists to strips through a stripifier that the graphics
// subsystem provides: it installs a factory at start-up. Until a factory is installed,
// StripifyTriangles fails.
#include <cstdint>

class ITriangleStripifier
{
  public:
    virtual ~ITriangleStripifier() {}
    // Builds the strips of triangleCount triangles (3 * triangleCount indices). False when
    // the triangles cannot be stripified.
    virtual bool Build(uint32_t triangleCount, const uint32_t* indices) = 0;
    // The strips of a successful build: their number, their lengths and their indices back to
    // back. The pointers stay valid until the stripifier is destroyed.
    virtual bool GetStrips(int& stripCount, const uint32_t*& stripLengths, const uint32_t*& stripIndices) = 0;
};

// Returns a new stripifier, which the caller deletes (that releases all its working data).
typedef ITriangleStripifier* (*TriangleStripifierFactory)();

// Thread-safe; set once at start-up, null removes the factory.
void SetTriangleStripifierFactory(TriangleStripifierFactory factory);
TriangleStripifierFactory GetTriangleStripifierFactory();
