#pragma once
// What the 2D colliders ask of the renderers when they fit themselves to what their game
// object shows: the local bounds of its renderer or mesh, and the traced outline of its sprite
// renderer's sprite. Both live in libraries above 2D physics, so the player installs them at
// start-up; until then (and for a query left null) a collider finds no bounds and no outline.
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

namespace Vantu
{
class GameObject;
}

struct ColliderFitting2D
{
    // False without a renderer or mesh; else the centre and half extents in local space.
    bool (*localBounds)(Vantu::GameObject& gameObject, Vector3f& center, Vector3f& extents) = nullptr;
    // False without a sprite renderer whose sprite resolves; else the closed outline paths in the
    // sprite's local space (possibly none).
    bool (*spriteOutline)(Vantu::GameObject& gameObject, std::vector<std::vector<Vector2f>>& paths) = nullptr;
};

void SetColliderFitting2D(const ColliderFitting2D& fitting);
const ColliderFitting2D& GetColliderFitting2D();
bool GetLocalBoundsForCollider2D(Vantu::GameObject& gameObject, Vector3f& center, Vector3f& extents);
bool GetSpriteOutlineForCollider2D(Vantu::GameObject& gameObject, std::vector<std::vector<Vector2f>>& paths);
