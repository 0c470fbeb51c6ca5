#pragma once
// Primitive game objects drawn: the built-in mesh lookup of the player, with the mesh given to
// the mesh filter (which passes it on to the renderer) and the engine's default material in the
// renderer's slots. Colliders stay the core's default until the physics code provides them.
#include "Runtime/Player/Loading/BuiltinPrimitiveMeshes.h"

class RenderingPrimitiveSupport : public BuiltinPrimitiveMeshes
{
  public:
    void SetMeshFilterMesh(Vantu::Component& meshFilter, Object* mesh) override;
    Object* GetDefaultMaterial() override;
    void SetRendererMaterial(Vantu::Component& renderer, int index, Object* material) override;
};

// Installs it as the core's primitive support (after the player's own); undo with
// SetPrimitiveSupportInterface(nullptr).
void InstallRenderingPrimitiveSupport();
