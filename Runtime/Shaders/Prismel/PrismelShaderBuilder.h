#pragma once
// Builds the runtime shader from a parse tree: default properties, subshaders, normal passes
// with their render state, channel bindings and program variants, grab passes, UsePass and
// Fallback resolved through the shader lookup, unsupported subshaders pruned.
#include <set>
#include <string>
#include <vector>

#include "Runtime/Shaders/Prismel/PrismelParseTree.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"

class GpuProgram;
class GpuProgramParameters;

namespace Prismel
{
class Program;
class ShaderErrors;
class SubProgram;

// Finds the runtime shader of a shader named in a text, through the building shader's dependency
// list (FindShaderForReference of the shader assets); null when there is none. The answer must
// stay alive while the build that asked runs.
typedef const RuntimeShader* (*ShaderReferenceLookup)(const std::string& name,
                                                      std::vector<PPtr<Shader>>& dependencies, bool isBaked);
// Replaces the lookup (tests build texts that no shader asset holds); null restores the shader
// assets' FindShaderForReference.
void SetShaderReferenceLookup(ShaderReferenceLookup lookup);

// Makes the device's program for one variant of a program slot; null when it cannot. The device's
// program code installs it; until then no variant has a program and every program pass is
// unsupported. `supported` says whether the device can run what it made.
typedef GpuProgram* (*GpuProgramFactory)(const ParserSubProgram& variant, int slot, ShaderErrors& errors,
                                         bool& supported);
// Null removes it.
void SetGpuProgramFactory(GpuProgramFactory factory);
GpuProgramFactory GetGpuProgramFactory();

// What the device's own program creation hands over for one variant: the program and the
// parameter list it filled (the variant owns and destroys both), whether it wants a list per fog
// mode, whether it filled the list from the compiled program itself, the attribute channels the
// program reads, and whether the device can run it.
struct DeviceProgram
{
    GpuProgram* program = nullptr;
    GpuProgramParameters* params = nullptr;
    bool separateLists = false;
    bool listsFromProgram = false;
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
// The parse tree is handed out in `tree` (null when the text did not parse); the caller destroys
// it. References in the text resolve through `dependencies`, which a build of an unbaked shader
// refills.
RuntimeShader* ParseShader(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies,
                           bool isBaked, ParserShader*& tree, ShaderErrors& errors, int renderer,
                           Shader* shader);
// Never null; its subshaders may be none.
RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                  bool isBaked, ShaderErrors& errors, Shader* shader);
// Null when a UsePass of the subshader found nothing.
SubShader* BuildSubShader(const ParserSubShader& parsed, std::vector<PPtr<Shader>>& dependencies, bool isBaked,
                          ShaderErrors& errors, Shader* shader);
Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, std::vector<int32_t>& referenced, Shader* shader);
Pass* BuildGrabPass(const ParserGrabPass& parsed);
Program* BuildProgram(const ParserProgram& parsed, int slot, int32_t gpuProgramID, ShaderErrors& errors,
                      std::set<int32_t>& referenced);
// The device learns the program type from the slot the parsed variant was filed under.
SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors,
                            std::set<int32_t>& referenced);
PropertySheet* BuildDefaultProperties(const ParserShader& parsed);
} // namespace Prismel
