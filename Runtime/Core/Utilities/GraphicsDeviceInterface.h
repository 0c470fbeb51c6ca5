#pragma once
// What the settings managers need of the graphics device: whether one exists yet and what it
// can do. The graphics layer installs its implementation when it creates the device; until
// then the default reports no device and no capabilities.
class GraphicsDeviceInterface
{
  public:
    virtual ~GraphicsDeviceInterface() = default;
    virtual bool HasGraphicsDevice() { return false; }
    // Rendering in linear colour space is possible on this device.
    virtual bool SupportsLinearColorSpace() { return false; }
};

// Never null.
GraphicsDeviceInterface& GetGraphicsDeviceInterface();
// Null restores the default.
void SetGraphicsDeviceInterface(GraphicsDeviceInterface* device);
