#pragma once
// One hit of a 2D query, in the field order scripts receive it.
#include "Runtime/Core/Math/Vector2.h"

class Collider2D;

struct RaycastHit2D
{
    Vector2f firstPoint; // where the 2D cast met the collider (the start for colliders holding it)
    Vector2f point;      // for ray intersections: where the 3D ray meets the collider's plane
    Vector2f normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    Collider2D* collider = nullptr;
};
