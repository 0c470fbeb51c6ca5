#pragma once
// One texture stage of a pass as the device's texture combiners read it: the texture property
// and the property of its matrix (-1: the environment's own), the colour and alpha combiner
// codes, and the stage's constant colour (a colour property, or four components each a literal
// or a float property). Kept free of the shader text's types: the device's combiner code reads it.
#include <cstdint>

// One component of a stage's constant colour: a literal, or (ID not -1) a float property.
struct TexEnvConstantComponent
{
    float value = 0;
    int32_t property = -1;
};

struct TexEnvRecord
{
    int32_t textureProperty = -1;
    int32_t matrixProperty = -1;
    uint32_t colorCombiner = 0x01010000; // texture, replace, scale 1
    uint32_t alphaCombiner = 0x01050004; // texture alpha, replace, scale 1
    TexEnvConstantComponent constantColor[4];
    // A colour property for the whole constant colour (-1: the components above).
    int32_t constantColorProperty = -1;
    uint8_t hasConstantColor = 0;
};

// Installs (or removes) the reader through which the device's combiners take each stage's
// codes from the records.
void SetShaderTexEnvCombinerReader(bool installed);
