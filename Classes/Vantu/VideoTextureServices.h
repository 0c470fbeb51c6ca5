#pragma once
// Hands the camera textures of the engine the platform's video texture cache functions.
void InstallVideoTextureCacheServices();
