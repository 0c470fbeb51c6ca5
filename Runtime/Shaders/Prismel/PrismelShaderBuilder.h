#pragma once
// Builds the runtime shader from a parse tree: default properties, subshaders, normal passes
// with their render state, channel bindings and program variants, grab passes, UsePass and
// Fallback resolved through the shader lookup, unsupported subshaders pruned.
#include <string>

#include "Runtime/Shaders/Prismel/PrismelParseTree.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"

class GpuProgram;
class GpuProgramParameters;

namespace Prismel
{
class Program;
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

// Makes the device's program for one variant of a program slot; null when it cannot. The device's
// program code installs it; until then no variant has a program and every program pass is
// unsupported. `supported` says whether the device can run what it made.
typedef GpuProgram* (*GpuProgramFactory)(const ParserSubProgram& variant, int slot, ShaderErrors& errors,
                                         bool& supported);
// Null removes it.
void SetGpuProgramFactory(GpuProgramFactory factory);
GpuProgramFactory GetGpuProgramFactory();

// What the device's own program creation hands over for one variant: the program and the
// parameter list it filled (the variant owns and destroys both), the attribute channels the
// program reads, and whether the device can run it.
struct DeviceProgram
{
    GpuProgram* program = nullptr;
    GpuProgramParameters* params = nullptr;
    ChannelAssigns channels;
    bool hasChannels = false;
    bool supported = false;
};
typedef DeviceProgram (*DeviceProgramFactory)(const ParserSubProgram& variant, int slot,
                                              ShaderErrors& errors);
// The factory of the running device's programs, installed at graphics start-up; a factory set
// with SetGpuProgramFactory takes precedence over it. Null removes it.
void SetDeviceProgramFactory(DeviceProgramFactory factory);
DeviceProgramFactory GetDeviceProgramFactory();

// Parses and builds. Null when the text does not parse, has errors, or keeps no subshader (then
// "No subshaders can run on this graphics card" is added unless the text says Fallback Off).
// The parse tree is destroyed before returning.
RuntimeShader* ParseShader(const char* text, size_t length, int api, ShaderErrors& errors);
RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, ShaderErrors& errors);
Program* BuildProgram(const ParserProgram& parsed, int slot, int32_t gpuProgramID, ShaderErrors& errors);
SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderErrors& errors);
PropertySheet* BuildDefaultProperties(const ParserShader& parsed);
} // namespace Prismel
