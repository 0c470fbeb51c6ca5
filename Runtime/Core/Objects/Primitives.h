#pragma once
// Ready-made game objects of the simple shapes: a named, active game object with a Transform,
// a mesh filter holding the built-in mesh of the shape, a collider fitted to it and a mesh
// renderer drawing it with the default material. Main thread only.
#include <cstdint>

namespace Vantu
{
class GameObject;
}

enum PrimitiveType : uint32_t
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

// The new game object, or null (and nothing created) for a value outside the kinds.
Vantu::GameObject* CreatePrimitive(uint32_t type);
