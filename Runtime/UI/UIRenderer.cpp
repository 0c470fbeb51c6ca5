#include "Runtime/UI/UIRenderer.h"

#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"

namespace UI
{
namespace
{
constexpr uint32_t kHideAndDontSave = 13;
constexpr float kStencilOpMask = 3;
constexpr float kStencilOpUnmask = 4;

int32_t MakeStencilCopy(Vantu::Material& source, bool unmask)
{
    Vantu::Material* copy = Vantu::Material::CreateMaterialCopy(source, kHideAndDontSave);
    if (!copy)
        return 0;
    copy->SetFloat(FastPropertyName("_StencilOp").index, unmask ? kStencilOpUnmask : kStencilOpMask);
    if (unmask)
    {
        copy->SetFloat(FastPropertyName("_ColorMask").index, 0);
        const int32_t stencil = FastPropertyName("_Stencil").index;
        if (source.HasProperty(stencil))
            copy->SetFloat(stencil, source.GetFloat(stencil) + 1);
    }
    return copy->GetInstanceID();
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<UIRenderer*>(receiver)->OnTransformChanged(uint32_t(data.data));
}
} // namespace

Canvas* FindCanvasInParents(Vantu::GameObject* gameObject)
{
    return gameObject
               ? static_cast<Canvas*>(Vantu::GameObject::GetComponentInParents(*gameObject, ClassID_Canvas))
               : nullptr;
}

UIRenderer::~UIRenderer()
{
    UnregisterRefs();
    SetVertices(nullptr, 0);
    SetColor(ColorRGBA(255, 255, 255, 255));
    SetMaterialAndTexture(0, 0);
}

void UIRenderer::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    Vantu::GameObject* gameObject = GetGameObject();
    if (!gameObject || !gameObject->IsActiveInHierarchy() || m_PrimaryRef.IsRegistered() || (awakeMode & 1))
        return;
    if (Canvas* canvas = FindCanvasInParents(gameObject))
        canvas->GetBatchData().rendererListStale = true;
}

uint32_t UIRenderer::GetRefMask() const
{
    return (m_PrimaryRef.IsRegistered() ? 1u : 0u) | (m_UnmaskRef.IsRegistered() ? 2u : 0u);
}

void UIRenderer::SetVertices(const UIVertex* vertices, int count)
{
    if (count < 0)
        count = 0;
    if (count != m_VertexCount)
    {
        if (m_Vertices)
            MemoryFree(m_Vertices, GetAllocationLabel());
        m_Vertices = nullptr;
        if (count > 0)
        {
            m_Vertices = static_cast<UIVertex*>(MemoryAllocate(sizeof(UIVertex) * size_t(count), 16,
                                                               GetAllocationLabel(), 0, __FILE__, __LINE__));
            if (!m_Vertices)
                count = 0;
        }
        m_VertexCount = count;
    }
    if (count > 0 && vertices)
        memcpy(m_Vertices, vertices, sizeof(UIVertex) * size_t(count));
    UpdateItems(kItemVertices | kItemBounds | kItemRect);
}

void UIRenderer::SetColor(ColorRGBA color)
{
    if (memcmp(&color, &m_Color, sizeof(color)) == 0)
        return;
    m_Color = color;
    UpdateItems(kItemColor);
}

void UIRenderer::DestroyMaterialCopies()
{
    DestroyObjectChecked(ResolveInstanceID(m_MaskMaterial), true);
    DestroyObjectChecked(ResolveInstanceID(m_UnmaskMaterial), true);
    m_MaskMaterial = m_UnmaskMaterial = 0;
}

bool UIRenderer::SetMaterialAndTexture(int32_t material, int32_t texture)
{
    bool changed = false;
    if (material != m_Material)
    {
        DestroyMaterialCopies();
        m_Material = material;
        if (Vantu::Material* source = ResolveTypedInstanceID<Vantu::Material>(material))
        {
            m_MaskMaterial = MakeStencilCopy(*source, false);
            m_UnmaskMaterial = MakeStencilCopy(*source, true);
        }
        changed = true;
    }
    if (texture != m_Texture)
    {
        m_Texture = texture;
        changed = true;
    }
    if (changed)
        UpdateItems(kItemMaterial);
    return changed;
}

void UIRenderer::SetIsMask(bool isMask)
{
    if (isMask == m_IsMask)
        return;
    m_IsMask = isMask;
    if (Canvas* canvas = FindCanvasInParents(GetGameObject()))
        canvas->GetBatchData().rendererListStale = true;
    UpdateItems(kItemStencil | kItemMaterial);
}

void UIRenderer::FillItem(UIBatchRef& ref, uint32_t fields)
{
    CanvasBatchData* data = ref.data;
    if (!data || ref.itemIndex < 0 || size_t(ref.itemIndex) >= data->items.size())
        return;
    CanvasBatchItem& item = data->items[size_t(ref.itemIndex)];
    const bool unmask = &ref == &m_UnmaskRef;
    if (fields & (kItemStencil | kItemMaterial))
        item.stencilMode = unmask ? 2 : (m_IsMask ? 1 : 0);
    if (fields & kItemMaterial)
    {
        item.material = item.stencilMode == 2   ? m_UnmaskMaterial
                        : item.stencilMode == 1 ? m_MaskMaterial
                                                : m_Material;
        item.texture = m_Texture;
    }
    if (fields & kItemColor)
        item.color = m_Color;
    if (fields & kItemVertices)
    {
        item.vertices = m_Vertices;
        item.vertexCount = m_VertexCount;
    }
    if (fields & kItemMatrix)
    {
        Vantu::GameObject* gameObject = GetGameObject();
        Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
        const Matrix4x4f world = transform ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
        MultiplyMatrices4x4(&data->worldToCanvas, &world, &item.matrix);
    }
    if (fields & kItemBounds)
    {
        item.localBounds = MinMaxAABB();
        for (int i = 0; i < m_VertexCount; ++i)
            item.localBounds.Encapsulate(m_Vertices[i].position);
    }
    if (fields & kItemRect)
        item.UpdateCanvasRect();
    item.isNestedCanvas = false;
    data->meshStale = true;
}

void UIRenderer::UpdateItems(uint32_t fields)
{
    if (m_PrimaryRef.IsRegistered())
        FillItem(m_PrimaryRef, fields);
    if (m_UnmaskRef.IsRegistered())
        FillItem(m_UnmaskRef, fields);
}

void UIRenderer::UnregisterRefs()
{
    if (CanvasBatchData* data = m_PrimaryRef.data)
        data->Forget(m_PrimaryRef);
    if (CanvasBatchData* data = m_UnmaskRef.data)
        data->Forget(m_UnmaskRef);
}

void UIRenderer::OnTransformChanged(uint32_t changeMask)
{
    if (changeMask & Transform::kParentingChanged)
    {
        Canvas* canvas = FindCanvasInParents(GetGameObject());
        if (canvas)
            canvas->GetBatchData().rendererListStale = true;
        if (m_PrimaryRef.data && (!canvas || m_PrimaryRef.data != &canvas->GetBatchData()))
            m_PrimaryRef.data->rendererListStale = true;
    }
    UpdateItems(kItemMatrix | kItemRect);
}
} // namespace UI

namespace
{
void RegisterUIRendererClass()
{
    RegisterObjectClass<UI::UIRenderer>();
    RegisterObjectTransfers<UI::UIRenderer>();
}

void InitializeUIRendererClass()
{
    RegisterMessageCallback(ClassID_UIRenderer, kOnTransformChanged, &UI::HandleTransformChanged, 0);
}
} // namespace

void RegisterClass_UIRenderer()
{
    RegisterClassCallbacks(ClassID_UIRenderer, &RegisterUIRendererClass, &InitializeUIRendererClass, nullptr,
                           nullptr);
}
