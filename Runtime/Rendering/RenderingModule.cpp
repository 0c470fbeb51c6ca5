#include "Runtime/Rendering/RenderingModule.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// Every texture is dropped before any is made again: the lost context's names are released
// while none of them can belong to a new texture yet.
void ReloadAllTextures()
{
    Texture::ReloadAll(true, false, false);
    Texture::ReloadAll(false, true, false);
}
} // namespace

void InstallGraphicsReloadHooks()
{
    GraphicsReloadServices reload = GetGraphicsReloadServices();
    reload.reloadAllTextures = &ReloadAllTextures;
    reload.reloadAllShaders = &Shader::ReloadAllShaders;
    SetGraphicsReloadServices(reload);
}

void RemoveGraphicsReloadHooks()
{
    GraphicsReloadServices reload = GetGraphicsReloadServices();
    reload.reloadAllTextures = nullptr;
    reload.reloadAllShaders = nullptr;
    SetGraphicsReloadServices(reload);
}

void RegisterRenderingModule()
{
    RegisterClass_SkinnedMeshRenderer();
    InstallGraphicsReloadHooks();
}
