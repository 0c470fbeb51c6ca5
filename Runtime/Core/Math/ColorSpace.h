#pragma once
// Conversions of one colour channel between gamma (sRGB) and linear space, for colours that
// are handed to shaders while rendering in linear space.

float GammaToLinear(float value);
float LinearToGamma(float value);
