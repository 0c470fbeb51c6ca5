/*
 * Turns the untyped objects handed over by the core's primitive interface into meshes, materials
 * and renderers before storing them, through one global instance that serves once installed.
 */
#include "Runtime/Rendering/PrimitiveRenderers.h"

#include "Runtime/Rendering/MeshRenderer.h"

void RenderingPrimitiveSupport::SetMeshFilterMesh(Vantu::Component& meshFilter, Object* mesh)
{
    // An object of another class becomes null here, so the filter loses its mesh instead of
    // receiving a bad cast.
    Mesh* typed =
        mesh && Object::IsDerivedFrom(mesh->GetClassID(), ClassID_Mesh) ? static_cast<Mesh*>(mesh) : nullptr;
    static_cast<MeshFilter&>(meshFilter).SetSharedMesh(typed);
}

Object* RenderingPrimitiveSupport::GetDefaultMaterial()
{
    return Vantu::Material::GetDefaultMaterial();
}

void RenderingPrimitiveSupport::SetRendererMaterial(Vantu::Component& component, int index, Object* material)
{
    Renderer& renderer = static_cast<Renderer&>(component);
    if (index < 0)
        return;
    // Slots grow on demand: index 2 on a renderer with one slot makes three.
    if (index >= renderer.GetMaterialCount())
        renderer.SetMaterialCount(index + 1);
    Vantu::Material* typed = material && Object::IsDerivedFrom(material->GetClassID(), ClassID_Material)
                                 ? static_cast<Vantu::Material*>(material)
                                 : nullptr;
    renderer.SetMaterial(typed, index);
}

namespace
{
RenderingPrimitiveSupport g_RenderingPrimitiveSupport;
}

void InstallRenderingPrimitiveSupport()
{
    SetPrimitiveSupportInterface(&g_RenderingPrimitiveSupport);
}
