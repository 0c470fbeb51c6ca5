// Fuzz target of the reading of GPU program texts: the tag dispatch (with no device, so no GL
// program is made), the cut into vertex and fragment sections and the precision insertion.
// Whatever the text: a result or a reported error, never a crash or a read outside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    IsGpuProgramTextSupported(text.c_str());
    GpuProgramCreateOutput output;
    output.Init();
    GpuProgram* program = CreateGpuProgramFromText(text.c_str(), output);
    delete program;
    output.Destroy();
    std::string remainder, shared;
    const std::string vertex = ExtractShaderSection(text, "VERTEX", remainder);
    const std::string fragment = ExtractShaderSection(remainder, "FRAGMENT", shared);
    InsertFragmentPrecision(shared + fragment, size % 2 == 0);
    (void)vertex;
    return 0;
}
