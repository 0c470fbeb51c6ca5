#pragma once
// Outlines of a sprite's opaque pixels: closed polygon paths (outer outlines and, when asked,
// holes) traced along the pixel corners of a slightly grown mask, pushed out by a pixel, thinned
// by removing the vertices whose removal adds the least area, clipped to the sprite's pixel
// rectangle and rounded to whole pixels. The 2D polygon collider takes its shape from them; the
// path list is the form it keeps them in. Sprite::GenerateOutline is the entry point.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"

class Sprite;

// An ordered list of closed paths; each path owns its points.
class PathList
{
  public:
    int GetPathCount() const { return int(m_Paths.size()); }
    const std::vector<Vector2f>& GetPath(int index) const { return m_Paths[size_t(index)]; }

    // count paths long: new paths are empty, paths beyond count are freed.
    void Resize(int count);
    // Replaces path index with a copy of the points. Out of range reports an error and changes
    // nothing, except that index 0 on an empty list makes it one path long first.
    void SetPath(int index, const std::vector<Vector2f>& points);
    // The square (-1, -1) .. (1, 1) a polygon collider starts with.
    void SetColliderDefault();
    void Clear() { m_Paths.clear(); }
    std::vector<Vector2f>& EditPath(int index) { return m_Paths[size_t(index)]; }

  private:
    std::vector<std::vector<Vector2f>> m_Paths;
};

// Steps A to F on an RGBA region of width x height pixels (rows bottom-up): the outlines in
// pixel coordinates of the region, in tracing order, rounded. tolerance < 0 chooses it from the
// outlines' area; extrude is 1..32.
void BuildSpriteOutlines(const uint8_t* rgba, int width, int height, float tolerance, int alphaTolerance,
                         bool holeDetection, int extrude, float inflation,
                         std::vector<std::vector<Vector2f>>& outlines);
// Drops points within 1e-4 of the segment between their neighbours (the path's ends included).
void RemoveCollinearPoints(std::vector<Vector2f>& path);
