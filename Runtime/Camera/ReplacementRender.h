#pragma once
// Drawing objects again with a replacement shader: for each renderer and material, the
// replacement subshader whose value of a tag equals that tag's value in the material's own
// shader, with the material's properties; no lighting, no lightmaps, no batching. What depth
// textures are rendered with.
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoop.h"

struct VisibleEntry;

void RenderSceneShaderReplacement(const RenderObjectList& list, Shader* replacement,
                                  const std::string& tagName);
void RenderSceneShaderReplacement(const std::vector<VisibleEntry>& entries, Shader* replacement,
                                  const std::string& tagName);
