#pragma once
// Drawing objects again with a replacement shader: for each renderer and material, the
// replacement subshader whose value of a tag equals that tag's value in the material's own
// shader, with the material's properties; no lighting, no lightmaps, no batching. What depth
// textures are rendered with.
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoop.h"

struct VisibleEntry;
namespace Vantu
{
class Material;
}

// One renderer's material slot to draw with a replacement subshader.
struct ReplacementItem
{
    float distance; // sort distance: larger is nearer
    int32_t subShader;
    Vantu::Material* material; // the slot's material, or the default one for an empty slot
    const VisibleEntry* visible;
    Shader* shader; // the replacement shader
    int32_t materialIndex;
    int16_t sortingLayer; // low half of the renderer's sorting word
    int16_t sortingOrder; // high half
};

void RenderSceneShaderReplacement(const RenderObjectList& list, Shader* replacement,
                                  const std::string& tagName);
void RenderSceneShaderReplacement(const std::vector<VisibleEntry>& entries, Shader* replacement,
                                  const std::string& tagName);

// Appends the item for one material slot, unless the material's shader has no value for the tag
// or the replacement shader no subshader with that value.
void AddReplacementItem(std::vector<ReplacementItem>& items, Vantu::Material* material, Shader& replacement,
                        bool noTag, int32_t tagID, const VisibleEntry& visible, int materialIndex,
                        uint32_t sortingWord, float distance);
// Sorts the items and draws every pass of each on its own.
void RenderReplacementItems(const Matrix4x4f& worldToCamera, std::vector<ReplacementItem>& items);
