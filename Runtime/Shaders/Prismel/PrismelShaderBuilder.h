#pragma once
// Builds the runtime shader from a parse tree: default properties, subshaders, normal and grab
// passes, UsePass and Fallback resolved through the shader lookup, unsupported subshaders pruned.
// Program variants and pass render state are not built here yet: a pass keeps its name, tags,
// lighting flag and grab texture.
#include <string>

#include "Runtime/Shaders/Prismel/PrismelParseTree.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"

namespace Prismel
{
class ShaderErrors;

// Finds the runtime shader of a shader by name; null when there is none. The answer must stay
// alive while the build that asked runs.
typedef const RuntimeShader* (*ShaderReferenceLookup)(const std::string& name);
// Null restores "no shader is found".
void SetShaderReferenceLookup(ShaderReferenceLookup lookup);
// The lookup the builder uses: refuses a shader whose build is under way (a UsePass or Fallback
// chain that leads back), reporting the loop, so that no build recurses or reads a shader that
// is being replaced.
const RuntimeShader* FindShaderForReference(const std::string& name);

RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, ShaderErrors& errors);
SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderErrors& errors);
PropertySheet* BuildDefaultProperties(const ParserShader& parsed);
} // namespace Prismel
