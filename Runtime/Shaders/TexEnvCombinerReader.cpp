// The device's texture combiners read their codes from the shader's stage records.
#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/Shaders/TexEnvRecord.h"

namespace
{
void ReadCombinerCodes(const TexEnvRecord* texEnvs, int stage, uint32_t& colorCombiner,
                       uint32_t& alphaCombiner)
{
    if (!texEnvs || stage < 0)
        return;
    colorCombiner = texEnvs[stage].colorCombiner;
    alphaCombiner = texEnvs[stage].alphaCombiner;
}
} // namespace

void SetShaderTexEnvCombinerReader(bool installed)
{
    SetTexEnvCombinerReader(installed ? ReadCombinerCodes : nullptr);
}
