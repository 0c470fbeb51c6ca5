#pragma once
// The scripts' pseudo-random generator: a xorshift over four 32-bit words (shifts 11, 8, 19).
// One process-wide instance serves every script; it has no lock, since scripts run on the main
// thread. Each draw advances the state by one step.
#include <cstdint>

class Rand
{
  public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // The seeding of the process-wide generator: the other three words follow from the first.
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    // One step; the new last word is the output.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // The low 23 bits scaled into [0, 1]: the factor is the single nearest to 1/8388607, so
    // the largest value gives exactly 1 and both ends occur.
    static float GetFloatFromInt(uint32_t value) { return float(value & 0x7FFFFFu) * kUnitScale; }
    float GetFloat() { return GetFloatFromInt(Get()); }

    static constexpr float kUnitScale = 1.19209304e-07f;

    uint32_t x, y, z, w;
};

// The generator behind the scripting interface's Random, seeded from the calendar time in
// seconds when the program starts; a program that wants repeatable draws seeds it again before
// any script runs (the player's --seed).
Rand& GetScriptingRand();

// [a, b) for a < b, (b, a] for a > b, a without a draw for a == b; the difference and the
// remainder are taken on unsigned 32-bit values, so the whole int range works.
int32_t RandomRangeInt(Rand& rand, int32_t a, int32_t b);
// a * u + b * (1 - u) with u a unit value: both ends are reachable, in either order.
float RandomRangeFloat(Rand& rand, float a, float b);
