#pragma once
// The graphics device of a display's API, made on the current context and installed as the
// current device as the engine's graphics start-up does: the platform's surface functions make
// the displays' engine surfaces through it. The previous device, the capabilities and the
// device's program-cache folder come back when it goes.
#include <memory>

#include "TestTemporaryRoot.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

class ScopedDisplayDevice
{
  public:
    // API 3 makes the 3.0 device, anything else the 2.0 device.
    explicit ScopedDisplayDevice(int api) : m_Previous(GetGfxDevice())
    {
        Platform::SetUserDomainRoot(TestTemporaryRoot() + "/ScopedDisplayDevice");
        InitializeBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        SetGLESQueries(nullptr);
        m_Device.reset(api >= 3 ? CreateGfxDeviceGLES30() : CreateGLES20GfxDevice());
        SetGfxDevice(m_Device.get());
    }
    ~ScopedDisplayDevice()
    {
        SetGfxDevice(m_Previous);
        m_Device.reset();
        CleanupBuiltinShaderParamNames();
        GetGraphicsCaps().ResetToDefaults();
        Platform::SetUserDomainRoot("");
    }
    ScopedDisplayDevice(const ScopedDisplayDevice&) = delete;
    ScopedDisplayDevice& operator=(const ScopedDisplayDevice&) = delete;

    GfxDevice& operator*() const { return *m_Device; }
    GfxDevice* operator->() const { return m_Device.get(); }

  private:
    GfxDevice* m_Previous;
    std::unique_ptr<GfxDevice> m_Device;
};
