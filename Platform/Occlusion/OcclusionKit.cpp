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
} // namespace Occlusion
} // namespace Platform
