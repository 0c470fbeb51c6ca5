#pragma once
// One texture stage of a pass as the device's texture combiners read it: the texture property
// and the property of its matrix (-1: the environment's own), the colour and alpha combiner
// codes, and the stage's constant colour (a colour property, or four components each a literal
// or a float property). Kept free of the shader text's types: the device's combiner code reads it.
#include <cstdint>

struct TexEnvRecord
{
    int32_t textureProperty = -1;
    int32_t matrixProperty = -1;
    uint32_t colorCombiner = 0;
    uint32_t alphaCombiner = 0;
    bool hasConstantColor = false;
    int32_t constantColorProperty = -1;
    float constantValues[4] = {0, 0, 0, 0};
    int32_t constantProperties[4] = {-1, -1, -1, -1};
};

// Installs (or removes) the reader through which the device's combiners take each stage's
// codes from the records.
void SetShaderTexEnvCombinerReader(bool installed);
