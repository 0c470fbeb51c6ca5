/*
 * Draws visible objects with a replacement shader. Both RenderSceneShaderReplacement overloads
 * resolve the tag, turn material slots into items with AddReplacementItem, then let
 * RenderReplacementItems sort and draw them. One overload takes a list whose sort distances are
 * already known, the other takes visible entries and computes a view depth itself. Items hold
 * plain pointers to entries and materials, so both must stay alive and in place until the draw is
 * over.
 */
#include "Runtime/Camera/ReplacementRender.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

void AddReplacementItem(std::vector<ReplacementItem>& items, Vantu::Material* material, Shader& replacement,
                        bool noTag, int32_t tagID, const VisibleEntry& visible, int materialIndex,
                        uint32_t sortingWord, float distance)
{
    // An empty slot is drawn with the default material, so its tag value comes from that
    // material's shader.
    if (!material)
        material = Vantu::Material::GetDefaultMaterial();
    Shader* shader = material ? material->GetShader() : nullptr;
    if (!shader)
        return;
    int subShader = 0;
    // Without a tag nothing is filtered: the slot takes subshader 0 of the replacement whatever
    // its own shader declares.
    if (!noTag)
    {
        const int32_t value = shader->GetRuntimeShader()->GetTag(tagID, true);
        if (value == -1)
            return;
        subShader = replacement.GetSubShaderWithTagValue(tagID, value);
        if (subShader == -1)
            return;
    }
    // The sorting word splits into two signed halves: 0x00020001 gives layer 1 and order 2, and a
    // half of 0xFFFF becomes -1, which sorts ahead of 0.
    items.push_back({distance, subShader, material, &visible, &replacement, materialIndex,
                     int16_t(sortingWord & 0xFFFF), int16_t(sortingWord >> 16)});
}

void RenderReplacementItems(const Matrix4x4f& worldToCamera, std::vector<ReplacementItem>& items)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    std::sort(items.begin(), items.end(),
              [](const ReplacementItem& a, const ReplacementItem& b)
              {
                  // Distance only decides between items that share layer, order and subshader. The
                  // larger one is drawn first: -5 goes before -20, which is front to back.
                  if (a.sortingLayer != b.sortingLayer)
                      return a.sortingLayer < b.sortingLayer;
                  if (a.sortingOrder != b.sortingOrder)
                      return a.sortingOrder < b.sortingOrder;
                  if (a.subShader != b.subShader)
                      return a.subShader < b.subShader;
                  return a.distance > b.distance;
              });
    device->SetViewMatrix(worldToCamera);
    BatchRenderer batch;
    for (const ReplacementItem& item : items)
    {
        Shader& replacement = *item.shader;
        const Prismel::RuntimeShader& runtime = *replacement.GetRuntimeShader();
        // The cast turns a negative index into a huge one, so this single test rejects both ends,
        // as well as index 0 of a shader without subshaders.
        if (size_t(item.subShader) >= runtime.m_SubShaders.size())
            continue;
        device->GetBuiltinParamValues().SetInstanceVectorParam({0.0f, 0.0f, 0.0f, 1.0f});
        const Prismel::SubShader& sub = *runtime.m_SubShaders[size_t(item.subShader)];
        BaseRenderer* renderer = item.visible->renderer;
        // The renderer's own values (a property block) reach the replacement shader too.
        renderer->ApplyCustomPropertiesToMaterial(*item.material, replacement, item.subShader);
        for (size_t pass = 0; pass < sub.GetPassCount(); ++pass)
            if (const ChannelAssigns* channels =
                    item.material->SetPassWithShader(int(pass), &replacement, item.subShader))
            {
                batch.Add(renderer, renderer->GetSubsetIndex(item.materialIndex), *channels,
                          item.visible->transform.worldMatrix, item.visible->transform.transformType);
                // Flushed before the next iteration sets another pass, so the queued geometry is
                // drawn with the state it was added under.
                batch.Flush();
            }
    }
}

namespace
{
Matrix4x4f CurrentWorldToCamera()
{
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
    return camera ? camera->GetWorldToCameraMatrix() : Matrix4x4f();
}
} // namespace

void RenderSceneShaderReplacement(const RenderObjectList& list, Shader* replacement,
                                  const std::string& tagName)
{
    if (!replacement)
        return;
    const bool noTag = tagName.empty();
    const int32_t tagID = noTag ? 0 : GetShaderTagID(tagName.c_str());
    std::vector<ReplacementItem> items;
    items.reserve(list.size() / 4);
    for (const RenderObjectData& ro : list)
    {
        BaseRenderer* renderer = ro.visible->renderer;
        AddReplacementItem(items, renderer->GetMaterial(ro.materialIndex), *replacement, noTag, tagID,
                           *ro.visible, ro.materialIndex, renderer->GetSortingWord(), ro.sortDistance);
    }
    RenderReplacementItems(CurrentWorldToCamera(), items);
}

void RenderSceneShaderReplacement(const std::vector<VisibleEntry>& entries, Shader* replacement,
                                  const std::string& tagName)
{
    if (!replacement)
        return;
    const bool noTag = tagName.empty();
    const int32_t tagID = noTag ? 0 : GetShaderTagID(tagName.c_str());
    // Fetched once for both the depths below and the draws, so the order matches the view that is
    // rendered.
    const Matrix4x4f view = CurrentWorldToCamera();
    std::vector<ReplacementItem> items;
    items.reserve(entries.size() / 4);
    for (const VisibleEntry& entry : entries)
    {
        const Vector3f c = entry.transform.worldAABB.m_Center;
        // View-space z of the bounds centre. With a third row of 0, 0, 1, -10 a centre at z 4
        // gives -6, and one at z 1 gives -9 and counts as farther.
        const float z = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        BaseRenderer* renderer = entry.renderer;
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
            AddReplacementItem(items, renderer->GetMaterial(i), *replacement, noTag, tagID, entry, i,
                               renderer->GetSortingWord(), z);
    }
    RenderReplacementItems(view, items);
}
