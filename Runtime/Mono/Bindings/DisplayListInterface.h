#pragma once
// The scripts' Display class and the platform layer's display manager. Calls out: the sizes and
// buffers of one display, by the platform's handle, and the change of its rendering
// resolution. The platform layer installs its display manager; until then the default has only
// the main screen, whatever the handle: the screen manager's size and no buffers.
// Calls in: the platform layer hands its list of displays to scripts after every rebuild.
//
// Main thread only.
#include <cstddef>
#include <cstdint>

class DisplayListInterface
{
  public:
    virtual ~DisplayListInterface() = default;
    // System and rendering size are both the display's rendering surface here.
    virtual void GetRenderingSize(void* display, int32_t& width, int32_t& height);
    // The native handles of the surface's colour and depth buffers (the engine's surface
    // objects, pointer-wide).
    virtual void GetRenderingBuffers(void* display, void*& colorBuffer, void*& depthBuffer)
    {
        colorBuffer = depthBuffer = nullptr;
    }
    virtual void SetRenderingResolution(void* display, int32_t width, int32_t height) {}
    // The platform's display activation; nothing to do by default.
    virtual void ActivateDisplay(void* display) {}
};

// Never null.
DisplayListInterface& GetDisplayListInterface();
// Null restores the default.
void SetDisplayListInterface(DisplayListInterface* implementation);

// Rebuilds the scripts' display list from the platform's handles (the main screen first); does
// nothing while no engine assembly is loaded. An empty list keeps the main display the scripts
// had. The scripts' subscribers are told later, from the player loop, through the pending
// displays-updated callback that the caller queues first.
void RecreateScriptDisplayList(void* const* displays, size_t count);
