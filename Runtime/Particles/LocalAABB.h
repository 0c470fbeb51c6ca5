#pragma once
// The bounds of a game object's visible geometry in its own local space, for components that
// size themselves to the object they sit on: the renderer's current bounds, else the mesh of
// its mesh filter. Main thread.
#include "Runtime/Rendering/AABB.h"

namespace Vantu
{
class GameObject;
}

// False (and the zero box) when the object has neither a usable renderer nor a mesh.
bool CalculateLocalAABBFromRendererOrMesh(Vantu::GameObject& gameObject, AABB& box);
