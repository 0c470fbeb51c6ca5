#pragma once
// What the render pipeline installs at class registration beyond its own classes: the skinned
// mesh renderer and the graphics device's reload steps for textures and shaders, so that a lost
// rendering context brings back every texture and program (meshes and renderers' buffers see
// their lost buffers and upload again on their next draw).
void RegisterRenderingModule();
// The reload steps alone; RemoveGraphicsReloadHooks takes them out again.
void InstallGraphicsReloadHooks();
void RemoveGraphicsReloadHooks();
