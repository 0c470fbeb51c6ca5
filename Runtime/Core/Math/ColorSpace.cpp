/*
 * Converts a colour channel through the sRGB curve and back: a straight segment near black, an
 * offset power up to 1, a bare power above.
 */
#include "Runtime/Core/Math/ColorSpace.h"

#include <cmath>

float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

float LinearToGamma(float c)
{
    // Negative input has no real power, so it becomes 0.
    if (c <= 0.0f)
        return 0.0f;
    if (c <= 0.0031308f)
        return c * 12.92f;
    if (c <= 1.0f)
        return 1.055f * std::pow(c, 0.41666f) - 0.055f;
    return std::pow(c, 0.41666f);
}
