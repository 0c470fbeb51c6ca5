// Fuzz target of the shader text parser and the runtime shader builder: any bytes taken as a
// shader text, parsed for the OpenGL ES 2.0 or 3.0 device (the last byte chooses) and, when the
// parse succeeds, built (every program variant gets a stand-in program, so that passes, their
// state and the variant lists are built too). Whatever the bytes: a shader or null with
// messages, never a crash, a hang or an unbounded allocation. The name registries are emptied
// after each input, as every input adds names to them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzEngine.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
GpuProgram* StandInProgram(const Prismel::ParserSubProgram& variant, int, Prismel::ShaderErrors&, bool& supported)
{
    supported = variant.m_Source.size() % 2 == 0;
    return reinterpret_cast<GpuProgram*>(uintptr_t(1));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    Prismel::SetGpuProgramFactory(&StandInProgram);
    const int api = size && (data[size - 1] & 1) ? 11 : 8;
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::ParserShader> shader(
        PrismelParseShader(reinterpret_cast<const char*>(data), size, api, errors));
    if (shader && !errors.HasErrors())
    {
        std::vector<PPtr<Shader>> dependencies;
        delete Prismel::BuildRuntimeShader(*shader, dependencies, false, errors, nullptr);
    }
    FastPropertyName::Cleanup();
    ClearShaderTags();
    ShaderKeyword::Cleanup();
    return 0;
}
