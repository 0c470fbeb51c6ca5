/*
 * Holds the process-wide generator and maps raw draws onto integer and float ranges.
 */
#include "Runtime/Core/Math/Random.h"

#include <ctime>

namespace
{
Rand g_ScriptingRand(uint32_t(std::time(nullptr)));
}

Rand& GetScriptingRand()
{
    return g_ScriptingRand;
}

int32_t RandomRangeInt(Rand& rand, int32_t a, int32_t b)
{
    // For a = -2 and b = 3, a draw of 7 gives -2 + 7 % 5 = 0.
    if (a < b)
        return int32_t(uint32_t(a) + rand.Get() % (uint32_t(b) - uint32_t(a)));
    if (a > b)
        return int32_t(uint32_t(a) - rand.Get() % (uint32_t(a) - uint32_t(b)));
    return a;
}

float RandomRangeFloat(Rand& rand, float a, float b)
{
    const float u = rand.GetFloat();
    return a * u + b * (1.0f - u);
}
