// Fuzz target of the shader text parser: any bytes taken as a shader text, parsed for the
// OpenGL ES 2.0 or 3.0 device (the last byte chooses). Whatever the bytes: a tree or null with
// messages, never a crash, a hang or an unbounded allocation. The name registries are emptied
// after each input, as every input adds names to them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzEngine.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzEngineOnce();
    const int api = size && (data[size - 1] & 1) ? 11 : 8;
    Prismel::ShaderErrors errors;
    std::unique_ptr<Prismel::ParserShader> shader(
        PrismelParseShader(reinterpret_cast<const char*>(data), size, api, errors));
    FastPropertyName::Cleanup();
    ClearShaderTags();
    ShaderKeyword::Cleanup();
    return 0;
}
