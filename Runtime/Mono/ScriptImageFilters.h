#pragma once
// Where scripts' "OnRenderImage" methods join a camera's image filter chain. The render
// pipeline (above the scripting host) installs the hooks while its camera manager exists;
// without them a script's method is never attached. Main thread.
class Object;
namespace Vantu
{
class Component;
}

struct ScriptImageFilterHooks
{
    // Adds the behaviour's filter to the chain of the camera beside it.
    void (*attach)(Vantu::Component& camera, Object& behaviour, bool transformsToLDR,
                   bool afterOpaque) = nullptr;
    // Removes the behaviour's filter from that chain.
    void (*detach)(Vantu::Component& camera, Object& behaviour) = nullptr;
};

// Null hooks (the default) attach nothing.
void SetScriptImageFilterHooks(const ScriptImageFilterHooks& hooks);
const ScriptImageFilterHooks& GetScriptImageFilterHooks();
