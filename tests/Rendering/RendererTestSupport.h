#pragma once
// Renderer components drawn by real cameras on Mesa: the device the context asks for (2.0 or
// 3.0) with the engine's own shader programs, a fresh camera manager and scene registry per
// test, an orthographic camera looking down +z at the origin, and shaders of one fixed colour
// or of the vertex colour.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderDevicePrograms.h"
#include "Shaders/ShaderTestDevice.h"

namespace RendererTest
{
// Fragment colour: a GLSL vec4 expression over v_Color (the vertex colour).
inline std::string ColorShader(const char* name, const char* fragment)
{
    return std::string("Shader \"") + name +
           "\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off "
           "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"color\" Color \"#ifdef "
           "VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor; uniform mat4 "
           "glstate_matrix_mvp;\nvarying lowp vec4 v_Color;\nvoid main() { gl_Position = glstate_matrix_mvp "
           "* "
           "_glesVertex; v_Color = _glesColor; }\n#endif\n#ifdef FRAGMENT\nvarying lowp vec4 v_Color;\nvoid "
           "main() { gl_FragColor = " +
           fragment + "; }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }";
}

// The device the context asks for, answering `frame` as its batch frame, so that what a batch
// records shows (the OpenGL ES devices answer 0).
template <class Device> struct BatchFrameDevice : Device
{
    uint32_t frame = 0;
    uint32_t GetBatchFrame() const override { return frame; }
};
inline GfxDevice* CreateBatchFrameDevice(uint32_t frame)
{
    if (GetGLESContextMajorVersion() >= 3)
    {
        InitGLES3Caps(GetGraphicsCaps());
        auto* device = new BatchFrameDevice<GfxDeviceGLES30>;
        device->frame = frame;
        return device;
    }
    InitGLES20Caps(GetGraphicsCaps());
    auto* device = new BatchFrameDevice<GfxDeviceGLES20>;
    device->frame = frame;
    return device;
}
} // namespace RendererTest

class RendererDrawFixture : public GameObjectFixture
{
  protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        ResetShaderRegistries();
        m_Started = m_Session.Start("RendererDrawTests");
        ASSERT_TRUE(m_Started) << GLESTestContext::Error();
        Prismel::SetGpuProgramFactory(nullptr);
        m_Device.reset(CreateDevice());
        glUseProgram(0);
        InstallShaderProgramServices();
        SetGfxDevice(m_Device.get());
        m_BackBufferColor = m_Device->GetBackBufferColorSurface();
        m_BackBufferDepth = m_Device->GetBackBufferDepthSurface();
        m_Device->SetBackBufferColorSurface(RenderSurfaceHandle());
        m_Device->SetBackBufferDepthSurface(RenderSurfaceHandle());
        DestroyCameraManager();
        CreateCameraManager();
        DestroySceneRegistry();
        CreateSceneRegistry();
        GetCameraManagerPtr()->SetWindowRect(Rectf(0, 0, DeviceSession::kSize, DeviceSession::kSize));
    }
    void TearDown() override
    {
        // The renderers leave the registry with their game objects, while it still exists.
        GameObjectFixture::TearDown();
        Renderer::ProcessPendingRegistrations();
        Shader::CleanupShaderSystem();
        DestroyCameraManager();
        DestroySceneRegistry();
        if (m_Device)
        {
            m_Device->SetBackBufferColorSurface(m_BackBufferColor);
            m_Device->SetBackBufferDepthSurface(m_BackBufferDepth);
        }
        SetGfxDevice(m_Session.device.get());
        RemoveShaderProgramServices();
        m_Device.reset();
        glUseProgram(0);
        if (m_Started)
            m_Session.Stop();
        ResetShaderRegistries();
    }

    // The device the tests draw with: the one the context asks for.
    virtual GfxDevice* CreateDevice() { return CreateGfxDeviceGLES(); }

    // Orthographic, 4 units high, at z = -5 looking down +z: the 32 x 32 view covers x and y
    // from -2 to 2, 8 pixels a unit.
    Camera* NewCamera()
    {
        GameObject* go = NewGameObject("camera", nullptr, {}, false);
        Camera* camera = MakeReset<Camera>(ClassID_Camera);
        go->AddComponentInternal(camera);
        go->GetTransform()->SetPosition(Vector3f(0, 0, -5));
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf{0, 0, 0, 1});
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(2);
        go->Activate();
        return camera;
    }

    Vantu::Material* NewMaterial(const char* fragment)
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        EXPECT_TRUE(shader->SetScript(RendererTest::ColorShader("Test/Renderer", fragment)));
        Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(material->GetInstanceID());
        return material;
    }

    // A game object with a filter and a renderer of the mesh and materials, placed and turned.
    MeshRenderer* NewMeshObject(Mesh* mesh, std::initializer_list<Vantu::Material*> materials,
                                const Vector3f& position = Vector3f::zero, const Vector3f& euler = Vector3f::zero)
    {
        GameObject* go = NewGameObject("mesh", nullptr, {}, false);
        MeshFilter* filter = MakeReset<MeshFilter>(ClassID_MeshFilter);
        go->AddComponentInternal(filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
        go->AddComponentInternal(renderer);
        renderer->AwakeAfterLoad(0);
        filter->AwakeAfterLoad(0);
        renderer->SetMaterialCount(int(materials.size()));
        int i = 0;
        for (Vantu::Material* material : materials)
            renderer->SetMaterial(material, i++);
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetLocalEulerAngles(euler);
        go->Activate();
        return renderer;
    }
    MeshRenderer* NewMeshObject(Mesh* mesh, Vantu::Material* material, const Vector3f& position = Vector3f::zero,
                                const Vector3f& euler = Vector3f::zero)
    {
        return NewMeshObject(mesh, {material}, position, euler);
    }

    // A light on its own game object; a directional light shines along the rotated +z.
    Light* NewLight(int type, const Vector3f& position, const Vector3f& euler = Vector3f::zero)
    {
        GameObject* go = NewGameObject("light", nullptr, {}, false);
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetLocalEulerAngles(euler);
        Light* light = MakeReset<Light>(ClassID_Light);
        go->AddComponentInternal(light);
        light->SetType(type);
        go->Activate();
        return light;
    }

    // Draws one frame: pending registrations first, as the player loop does. Answers the
    // device's draw calls.
    int DrawFrame()
    {
        GetRenderPipelineInterface().UpdateChangedRenderers();
        m_Device->GetFrameStats().ResetFrame();
        GetRenderPipelineInterface().RenderOnscreenCameras();
        GetRenderPipelineInterface().UpdateVisibilityStates();
        return m_Device->GetFrameStats().GetDrawStats().calls;
    }
    uint32_t Pixel(int x, int y) const { return m_Session.Pixel(x, y); }
    // The pixel at world (x, y) of the camera above.
    uint32_t At(float x, float y) const { return Pixel(int((x + 2) * 8), int((y + 2) * 8)); }

    DeviceSession m_Session;
    std::unique_ptr<GfxDevice> m_Device;
    RenderSurfaceHandle m_BackBufferColor, m_BackBufferDepth;
    LogCapture m_Log;
    bool m_Started = false;
};
