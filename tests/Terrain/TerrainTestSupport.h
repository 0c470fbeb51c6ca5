#pragma once
// Terrain tests on the physics test set-up: the real terrain classes, a terrain manager and
// the terrain collider's message handler for each test, and terrain data made from a height
// function over a grid of 16 x 2^levels + 1 samples a side.
#include <functional>

#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"

// Terrain data of a grid of 16 x 2^levels + 1 samples a side from `sample(x, z)`, with zero
// patch errors and full-range height tables; the caller destroys it.
TerrainData* MakeTestTerrainData(int32_t levels, const std::function<int16_t(int32_t, int32_t)>& sample,
                                 const Vector3f& scale);

struct TerrainFixture : PhysicsFixture
{
    void SetUp() override;
    void TearDown() override;

    // Samples from `sample(x, z)`; zero error and full-range height tables.
    TerrainData* NewTerrainData(int32_t levels, const std::function<int16_t(int32_t, int32_t)>& sample,
                                const Vector3f& scale);
    std::vector<int32_t> terrainData;
};
