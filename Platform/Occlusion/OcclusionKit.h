#pragma once
// The occlusion-culling kit's contract as the engine uses it: a data object built from a
// scene's baked bytes, its object and gate accessors, and the visibility answers for boxes.
// The kit itself is not on this platform: this stand-in never builds a data object (so scenes
// keep their bytes unchanged and cameras cull by frustum, the real path), and any box it is
// asked about is visible. Never includes Runtime/.
#include <cstddef>
#include <cstdint>

namespace Platform
{
namespace Occlusion
{
class Data;

// Null: without the kit no data object exists. `oldFormat` tells whether the bytes are of a
// format the kit no longer reads (never, here).
Data* CreateData(const uint8_t* bytes, size_t size, bool& oldFormat);
void ReleaseData(Data* data);
// Bytes of the data for writing; 0 and null without data.
size_t GetDataSize(const Data* data);
const uint8_t* GetDataBytes(const Data* data);
int GetObjectCount(const Data* data);
int GetGateCount(const Data* data);
// Everything is visible.
bool IsBoxVisible(const float minimum[3], const float maximum[3]);
// The light query: `count` spheres (centre x, y, z, radius); the kit may clear entries of
// `visible` (one per sphere, set on entry), never set one. Here it clears none.
void QueryLightVisibility(const float* spheres, int count, uint8_t* visible);
// The shadow casters of a directional light shining along `lightDirection`: the static objects
// of `data` that may throw a shadow into the camera's view go to `staticOut` (room for the data's
// object count), the boxes (`boxCount` minimum/maximum pairs, six floats each) that may go to
// `dynamicOut` (room for `boxCount`); `visible` lists the boxes the camera sees. Answers the
// counts written. Without the kit no data exists: no static object, and every box may cast.
void QueryShadowCasters(const Data* data, const float lightDirection[3], const float* boxes, int boxCount,
                        const int32_t* visible, int visibleCount, int32_t* staticOut, int& staticCount,
                        int32_t* dynamicOut, int& dynamicCount);
} // namespace Occlusion
} // namespace Platform
