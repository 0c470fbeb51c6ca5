#pragma once
// The per-draw render values of particles: colour, size and (only when the texture sheet is
// animated) sheet position, filled by the particle system's render-time pass and read by the
// geometry generators. Temporary memory, freed when the draw ends.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"

struct ParticleRenderArrays
{
    ColorRGBA* color = nullptr;
    float* size = nullptr;
    float* sheet = nullptr;
    size_t capacity = 0;

    ParticleRenderArrays() = default;
    ParticleRenderArrays(const ParticleRenderArrays&) = delete;
    ParticleRenderArrays& operator=(const ParticleRenderArrays&) = delete;
    ~ParticleRenderArrays() { Free(); }

    bool Allocate(size_t n, bool withSheet);
    bool AllocateSheet();
    void Free();
    void Swap(size_t i, size_t j);
};
