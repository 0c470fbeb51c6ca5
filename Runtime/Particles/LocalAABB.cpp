#include "Runtime/Particles/LocalAABB.h"

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/Renderer.h"

bool CalculateLocalAABBFromRendererOrMesh(Vantu::GameObject& gameObject, AABB& box)
{
    Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentDerivedFrom(ClassID_Renderer));
    Vantu::GameObject* owner = renderer ? renderer->GetGameObject() : nullptr;
    Transform* transform = gameObject.GetTransform();
    // The renderable flag and an active object decide; a renderer that is merely disabled
    // still has bounds to give.
    if (renderer && owner && owner->IsActiveInHierarchy() && renderer->GetDrawable() && transform)
    {
        // GetTransformInfo refreshes a dirty renderer and clears both marks.
        const TransformInfo& info = renderer->GetTransformInfo();
        const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
        Matrix4x4f m;
        MultiplyMatrices4x4(&worldToLocal, &info.worldMatrix, &m);
        box = TransformAABB(info.localAABB, m);
        return true;
    }
    if (MeshFilter* filter = static_cast<MeshFilter*>(gameObject.QueryComponentDerivedFrom(ClassID_MeshFilter)))
        if (Mesh* mesh = filter->GetSharedMesh())
        {
            box = mesh->GetBounds();
            return true;
        }
    box = AABB(Vector3f::zero, Vector3f::zero);
    return false;
}
