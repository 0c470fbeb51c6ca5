#pragma once
// The record a ray query answers with. Its field order is the one the managed "RaycastHit"
// shares; on this 64-bit platform the collider reference is a full pointer, so the engine
// record is 48 bytes rather than the 44 of 32-bit builds.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

class Collider;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceIndex = 0;
    float distance = 0;
    float barycentricU = 0;
    float barycentricV = 0;
    Collider* collider = nullptr;
};
