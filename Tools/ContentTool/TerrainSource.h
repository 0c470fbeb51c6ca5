#pragma once
// Terrain data in the content sources. An object of class TerrainData may carry, beside its
// fields,
//   "terrain": {"heights": "ground.png", "levels": 2, "size": [x, y, z],
//               "splats": [{"texture": {"m_FileID": 0, "m_PathID": 6501}, "tileSize": [15, 15],
//                           "tileOffset": [0, 0]}],
//               "alphamaps": [{"m_FileID": 0, "m_PathID": 6503}], "alphamapResolution": 64,
//               "baseMapResolution": 64,
//               "details": {"resolution": 64, "patchSamples": 8, "wavingGrassTint": [r, g, b, a],
//                           "layers": [{"counts": "grass.png", "maxCount": 16,
//                                       "texture": {...} or "prototype": {...}, "renderMode": 2,
//                                       "width": [1, 2], "height": [1, 2]}]},
//               "trees": {"prototypes": [{"prefab": {...}, "bendFactor": 1}],
//                         "instances": [{"prototype": 0, "position": [0.5, 0, 0.5]}]}}
// The height grid is 16 x 2^levels + 1 samples a side (levels 0 to 8), read from the grey
// (red) channel of a PNG or JPEG beside the source, resampled bilinearly onto the grid: the
// picture's left edge is x = 0, its bottom edge z = 0, black is height 0 and white the full
// height y. "size" is the terrain's world size (default [100, 30, 100]). The builder bakes
// the patch tables the renderer reads: each patch's height range and its largest error
// against the full-resolution ground in world units (never less than its children's).
// The splat layers and alphamaps name textures (images of their own, readable) and fill the
// splat database; both lists and the two resolutions may be left out.
// "details" fills the detail database: a grid of resolution / patchSamples patches a side,
// one prototype per layer (a texture, or a game object with a mesh, in render mode 0 billboard,
// 1 vertex lit or 2 grass; colours "healthyColor" and "dryColor", "noiseSpread",
// "bendFactor"), each cell's count from the red channel under its centre of the layer's picture
// (bottom row z = 0; 255 is "maxCount", default 16); the wind numbers "wavingGrassStrength",
// "wavingGrassAmount", "wavingGrassSpeed" default to 0.5. "trees" gives the tree prototypes and
// instances (position [x, y, z] as fractions of the size, or [x, z] for a tree on the ground;
// "widthScale", "heightScale", "color", "lightmapColor" optional).
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/ContentTool/TypeTreeJson.h"

constexpr const char* kTerrainSourceMember = "terrain";

// The largest level count the source takes (a grid of 4097 samples a side).
constexpr int32_t kTerrainSourceMaxLevels = 8;

// The per-patch tables of a grid of 16 x 2^levels + 1 samples a side (sample (x, z) at
// x x side + z, heights of sample x heightScale / 32766): one error per patch in world units
// and a pair (lowest, highest) per patch as fractions of the height scale.
void BakeTerrainPatchTables(int32_t levels, const std::vector<int16_t>& samples, float heightScale,
                            std::vector<float>& errors, std::vector<float>& minMaxHeights);

// Lays "m_Heightmap" (and "m_SplatDatabase" when splats or alphamaps are given,
// "m_DetailDatabase" when details or trees are) over the
// source's fields; false with a message naming the problem.
bool ExpandTerrainSource(const Json& source, const std::string& sourceFolder, Json& fields,
                         std::string& error);
