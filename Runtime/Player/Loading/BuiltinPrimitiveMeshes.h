#pragma once
// Gives primitive game objects their meshes from the built-in resource file: the primitive
// support of the core with the mesh lookup answered by the built-in resource manager (class
// Mesh, by name); everything else stays the core's default until the rendering and physics
// code provide it.
#include "Runtime/Core/Objects/PrimitiveSupportInterface.h"

class BuiltinPrimitiveMeshes : public PrimitiveSupportInterface
{
  public:
    Object* GetBuiltinMesh(const char* name) override;
};

// Installs it as the core's primitive support; undo with SetPrimitiveSupportInterface(nullptr).
void InstallBuiltinPrimitiveMeshes();
