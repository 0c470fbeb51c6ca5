#pragma once
// What the settings managers, the player loop and the level loader need of the graphics device:
// whether one exists yet and what it can do, whether it is usable this frame, the frame bracket
// with its present, and forgetting its cached state. The graphics layer installs its
// implementation when it creates the device; until then the default reports no device and no
// capabilities, and for the frame operations behaves as a null device that accepts everything:
// always valid, presents at the end of the frame that rendered it, and presents nothing.
#include <string>

class GraphicsDeviceInterface
{
  public:
    virtual ~GraphicsDeviceInterface() = default;
    virtual bool HasGraphicsDevice() { return false; }
    // Rendering in linear colour space is possible on this device.
    virtual bool SupportsLinearColorSpace() { return false; }
    // The version text and shader level the device recorded when it started ("" and 0
    // without a device), for scripts' system information.
    virtual std::string GetDeviceVersionString() { return std::string(); }
    virtual int GetShaderLevel() { return 0; }

    // False while the device cannot render (lost); the player then tries to recover it.
    virtual bool IsValidState() { return true; }
    // Attempts to make the device usable again; false when it stays lost.
    virtual bool HandleInvalidState() { return true; }
    // True when a frame is presented at the end of the frame that rendered it, false when it
    // is presented at the start of the next one.
    virtual bool PresentsAtEndOfFrame() { return true; }
    virtual void ResetFrameStats() {}
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual bool IsInsideFrame() { return m_InsideFrame; }
    virtual void EndFrame() { m_InsideFrame = false; }
    // Shows the rendered frame; the device hands the player's frame record (read at this call)
    // with its own frame statistics to the application.
    virtual void PresentFrame() {}
    // Forgets the device's cache of the state it set: after a level load, state set behind its
    // back must be set again.
    virtual void InvalidateState() {}

  private:
    bool m_InsideFrame = false;
};

// Never null.
GraphicsDeviceInterface& GetGraphicsDeviceInterface();
// Null restores the default.
void SetGraphicsDeviceInterface(GraphicsDeviceInterface* device);
