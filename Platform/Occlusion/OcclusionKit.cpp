/*
 * Answers every occlusion query without a kit behind it: no data object is made, boxes count as
 * visible and no light is culled.
 */
#include "Platform/Occlusion/OcclusionKit.h"

namespace Platform
{
namespace Occlusion
{
Data* CreateData(const uint8_t*, size_t, bool& oldFormat)
{
    oldFormat = false;
    return nullptr;
}

void ReleaseData(Data*) {}

size_t GetDataSize(const Data*)
{
    return 0;
}

const uint8_t* GetDataBytes(const Data*)
{
    return nullptr;
}

int GetObjectCount(const Data*)
{
    return 0;
}

int GetGateCount(const Data*)
{
    return 0;
}

bool IsBoxVisible(const float[3], const float[3])
{
    return true;
}

void QueryLightVisibility(const float*, int, uint8_t*) {}

// Whatever the camera sees, each box index goes out: a boxCount of 3 writes 0, 1, 2.
void QueryShadowCasters(const Data*, const float[3], const float*, int boxCount, const int32_t*, int,
                        int32_t*, int& staticCount, int32_t* dynamicOut, int& dynamicCount)
{
    staticCount = 0;
    dynamicCount = 0;
    for (int i = 0; i < boxCount; ++i)
        dynamicOut[dynamicCount++] = i;
}
} // namespace Occlusion
} // namespace Platform
