// 1000, 2000 and 5000 textured sprites a frame at 640 x 1136 through game objects with sprite
// renderers, an orthographic camera, the cull and the sprite batcher, against a hand-written
// OpenGL ES loop that writes the same quads (positions moved by the same offsets, the same tints
// and atlas cells) into one buffer and draws them with one call. Both clear the target and wait for
// the frame to finish. Reports the time of each, their ratio and the engine's draw calls a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "GfxDevice/GLESTestContext.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderDevicePrograms.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// The view in pixels, which are also world units here, and the number of atlas cells. kCells must
// stay 4 while CellUV splits the atlas into 2 x 2.
constexpr int kWidth = 640, kHeight = 1136, kCells = 4;

// Up to 2000 sprites are 16 units (pixels) square, one to a cell of a grid of 40 x 50 cells of
// 16 x 22 pixels; more are 10 units square in cells of 10 x 14 (64 x 81). None overlap, so both
// loops draw the same picture whatever their order.
struct SpriteGrid
{
    int columns;
    // The order matters: cellWidth is initialised from size, so size must be declared before it.
    float size, cellWidth, cellHeight;

    // The columns fill the width exactly: 40 * 16 = 640 and 64 * 10 = 640. In height, 2000 sprites
    // take 50 rows of 22 = 1100 pixels and 5000 take 79 rows of 14 = 1106, both within 1136. A
    // larger count than 64 * 81 = 5184 would run off the top of the view.
    explicit SpriteGrid(int count)
        : columns(count <= 2000 ? 40 : 64), size(count <= 2000 ? 16.0f : 10.0f), cellWidth(size),
          cellHeight(count <= 2000 ? 22.0f : 14.0f)
    {
    }
    // Sprite i's place, centred on the view.
    Vector3f Position(int i) const
    {
        // The integer division gives the row, counted from the bottom. With 40 columns, sprite 41
        // is in column 1 of row 1: x = -320 + 16 + 8 = -296 and y = -568 + 22 + 11 = -535. The
        // quad edges then fall on whole pixels, here x from -304 to -288.
        return Vector3f(-kWidth / 2.0f + cellWidth * float(i % columns) + cellWidth / 2,
                        -kHeight / 2.0f + cellHeight * float(i / columns) + cellHeight / 2, 0);
    }
};

// Both stages stand in the one "vp" source, split by the VERTEX and FRAGMENT defines, and the "fp"
// program is empty. The arithmetic and the precisions match the hand-written shaders below; a
// change to one side only would make the pictures and the work per pixel differ.
const char* kSpriteShader =
    "Shader \"Bench/Sprite\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} }\n SubShader { Pass { Cull "
    "Off ZTest Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Program \"vp\" { SubProgram \"gles \" { Bind "
    "\"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" texcoord0 \"#ifdef VERTEX\nattribute vec4 "
    "_glesVertex; attribute vec4 _glesColor; attribute vec4 _glesMultiTexCoord0; uniform mat4 "
    "glstate_matrix_mvp;\nvarying lowp vec4 v_Color; varying mediump vec2 v_UV;\nvoid main() { gl_Position "
    "= glstate_matrix_mvp * _glesVertex; v_Color = _glesColor; v_UV = _glesMultiTexCoord0.xy; "
    "}\n#endif\n#ifdef "
    "FRAGMENT\nuniform sampler2D _MainTex;\nvarying lowp vec4 v_Color; varying mediump vec2 v_UV;\nvoid "
    "main() "
    "{ gl_FragColor = v_Color * texture2D(_MainTex, v_UV); }\n#endif\n\" } } Program \"fp\" { SubProgram "
    "\"gles \" { \"\" } } } } }";

// The counterpart of kSpriteShader's vertex stage. The attribute names are tied to locations 0, 1
// and 2 by name after the program is built.
const char* kHandVertex = R"(attribute vec4 a_Position; attribute vec4 a_Color; attribute vec2 a_UV;
uniform mat4 u_MVP; varying lowp vec4 v_Color; varying mediump vec2 v_UV;
void main() { gl_Position = u_MVP * a_Position; v_Color = a_Color; v_UV = a_UV; })";
const char* kHandFragment =
    R"(uniform sampler2D u_Texture; varying lowp vec4 v_Color; varying mediump vec2 v_UV;
void main() { gl_FragColor = v_Color * texture2D(u_Texture, v_UV); })";

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Makes an engine object and resets it before use. The cast is unchecked, so classID must be the
// ID of T.
template <class T> T* Produce(int32_t classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// The transform has to be attached before GetTransform can be used to place the object. The object
// is returned without being activated, so that the caller can add its other components first.
Vantu::GameObject* NewGameObject(const Vector3f& position)
{
    Vantu::GameObject* go = Produce<Vantu::GameObject>(ClassID_GameObject);
    go->AddComponentInternal(Produce<Transform>(ClassID_Transform));
    go->GetTransform()->SetPosition(position);
    return go;
}

// A fixed colour for each index, so both loops tint sprite i alike. Channels stay within 128 to
// 255; sprite 1 gets 165, 181, 199. Alpha is full, so with the opaque atlas the blend leaves the
// source colour.
ColorRGBA Tint(int i)
{
    return ColorRGBA(uint8_t(128 + (i * 37) % 128), uint8_t(128 + (i * 53) % 128),
                     uint8_t(128 + (i * 71) % 128), 255);
}

// The atlas cell of sprite i: one quadrant of the 2 x 2 atlas.
void CellUV(int cell, float& u0, float& v0)
{
    // Bit 0 picks the column and bit 1 the row, in the order the atlas quadrants are filled: cell
    // 2 starts at (0, 0.5).
    u0 = 0.5f * float(cell & 1);
    v0 = 0.5f * float(cell >> 1);
}

// 24 bytes with no gaps: the position at 0, the colour at 12 and the texture coordinates at 16.
// The attribute pointers in handFrame repeat these offsets as numbers, so a change of layout must
// be made in both places.
struct HandVertex
{
    float position[3];
    ColorRGBA color;
    float uv[2];
};

void BM_SpriteRenderers(benchmark::State& state)
{
    const int kSprites = int(state.range(0));
    const SpriteGrid grid(kSprites);
    GLESTestContext* context = GLESTestContext::Get();
    // Leaving here is possible without any teardown, since no engine state has been set up yet.
    if (!context || !context->MakeFramebuffer(kWidth, kHeight))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    // Done once per process, however often the benchmark function is called. The remaining setup
    // is repeated on each call and undone at its end.
    static const bool classesReady =
        (InitializeEngineClasses(RegisterAllClasses), CreatePersistentManager(), true);
    (void)classesReady;
    const char* temporary = getenv("TMPDIR");
    Platform::SetUserDomainRoot(std::string(temporary ? temporary : "/tmp") +
                                "/vantu-bench-sprite-renderers");
    InitializeBuiltinShaderParamNames();
    std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES());
    InstallShaderProgramServices();
    SetGfxDevice(device.get());
    // The camera draws into the framebuffer the context bound.
    device->SetBackBufferColorSurface(RenderSurfaceHandle());
    device->SetBackBufferDepthSurface(RenderSurfaceHandle());
    // Each call starts with new managers, so no camera or renderer of an earlier sprite count is
    // drawn.
    DestroyCameraManager();
    CreateCameraManager();
    DestroySceneRegistry();
    CreateSceneRegistry();
    GetCameraManagerPtr()->SetWindowRect(Rectf(0, 0, kWidth, kHeight));

    // The atlas: four quadrants of four colours.
    Texture2D* atlas =
        static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    atlas->InitTexture(64, 64, kTexFormatRGBA32, 0);
    const ColorRGBAf quadrants[4] = {
        {1, 0.5f, 0.5f, 1}, {0.5f, 1, 0.5f, 1}, {0.5f, 0.5f, 1, 1}, {1, 1, 1, 1}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            atlas->SetPixel(0, x, y, quadrants[(y / 32) * 2 + x / 32]);
    atlas->Apply(false, false);

    Shader* shader =
        static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemShader, kCreateObjectDefault));
    shader->SetScript(kSpriteShader);
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);

    // Two triangles sharing the diagonal from corner 0 to corner 2. The sprites and the
    // hand-written index buffer both use this pattern.
    const uint16_t quadIndices[6] = {0, 1, 2, 2, 3, 0};
    const float h = grid.size / 2;
    // Corners run from the lower left to lower right, upper right and upper left, centred on the
    // origin because Position gives centres. So k of 1 or 2 is the right side and k of 2 or more
    // the top, which the texture coordinates below rely on.
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    std::vector<Sprite*> cells;
    for (int c = 0; c < kCells; ++c)
    {
        Sprite* sprite =
            static_cast<Sprite*>(Object::Produce(ClassID_Sprite, 0, kMemBaseObject, kCreateObjectDefault));
        // The mesh is written straight into the render data. For cell 3, corner 2 gets the texture
        // coordinates (0.5 + 0.5, 0.5 + 0.5) = (1, 1).
        SpriteRenderData& rd = sprite->GetRenderData();
        float u0, v0;
        CellUV(c, u0, v0);
        rd.vertices.resize(4);
        for (int k = 0; k < 4; ++k)
        {
            rd.vertices[size_t(k)].pos = Vector3f(corners[k][0], corners[k][1], 0);
            rd.vertices[size_t(k)].uv =
                Vector2f(u0 + 0.5f * float(k == 1 || k == 2), v0 + 0.5f * float(k >= 2));
        }
        rd.indices.assign(quadIndices, quadIndices + 6);
        rd.texture = atlas;
        sprite->SetRect(Rectf(0, 0, grid.size, grid.size));
        sprite->SetPixelsToUnits(1);
        cells.push_back(sprite);
    }

    // The sprites lie at z = 0, five units from the camera.
    Vantu::GameObject* cameraObject = NewGameObject(Vector3f(0, 0, -5));
    Camera* camera = Produce<Camera>(ClassID_Camera);
    cameraObject->AddComponentInternal(camera);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf{0, 0, 0, 1});
    camera->SetOrthographic(true);
    // Half the view's height: 568 units above and below the centre for 1136 pixels, which makes
    // one unit one pixel.
    camera->SetOrthographicSize(kHeight / 2.0f);
    cameraObject->Activate();
    std::vector<Vantu::GameObject*> objects{cameraObject};
    for (int i = 0; i < kSprites; ++i)
    {
        Vantu::GameObject* go = NewGameObject(grid.Position(i));
        SpriteRenderer* renderer = Produce<SpriteRenderer>(ClassID_SpriteRenderer);
        go->AddComponentInternal(renderer);
        renderer->AwakeAfterLoad(0);
        // All the sprites share four Sprite objects, one atlas and one material; neighbours differ
        // in cell, tint and place.
        renderer->SetSprite(cells[size_t(i % kCells)]);
        const ColorRGBA t = Tint(i);
        // The tint's bytes become fractions of 255, so that the engine draws the same colour the
        // hand-written loop stores as bytes.
        renderer->SetColor(ColorRGBAf{t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, 1});
        renderer->SetMaterial(material, 0);
        go->Activate();
        objects.push_back(go);
    }

    // The hand-written loop's program, buffers and projection (the camera's: 1 unit a pixel).
    const GLuint program = BuildTestProgram(kHandVertex, kHandFragment);
    // Attribute locations take effect only at the next link, so the program is linked again after
    // these calls. Uniform locations are looked up after that link.
    glBindAttribLocation(program, 0, "a_Position");
    glBindAttribLocation(program, 1, "a_Color");
    glBindAttribLocation(program, 2, "a_UV");
    glLinkProgram(program);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    // The indices never change and are uploaded once. Sprite 2 starts at vertex 8 and gets 8, 9,
    // 10, 10, 11, 8. The 16-bit indices allow at most 16384 sprites; 5000 need 20000 vertices.
    std::vector<uint16_t> indices(size_t(kSprites) * 6);
    for (int q = 0; q < kSprites; ++q)
        for (int k = 0; k < 6; ++k)
            indices[size_t(q) * 6 + size_t(k)] = uint16_t(q * 4 + quadIndices[k]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The same atlas as a texture of the loop's own.
    GLuint handTexture = 0;
    glGenTextures(1, &handTexture);
    glBindTexture(GL_TEXTURE_2D, handTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Copies the pixels from the engine's atlas, so its data must still be readable in memory at
    // this point.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas->GetRawImageData());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Maps x from -320..320 and y from -568..568 to -1..1, without the camera's offset in z.
    // Sprite 0's left edge, -320, lands on -1.
    const float mvp[16] = {2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    std::vector<HandVertex> vertices(size_t(kSprites) * 4);
    std::vector<Vector3f> positions;
    for (int i = 0; i < kSprites; ++i)
        positions.push_back(grid.Position(i));

    RenderPipelineInterface& pipeline = GetRenderPipelineInterface();
    int drawCalls = 0;
    // One whole engine frame. The statistics are reset before the cameras render and read after,
    // so drawCalls holds the last frame's count alone. glFinish puts the GPU's work inside the
    // measured time.
    auto engineFrame = [&]
    {
        pipeline.UpdateChangedRenderers();
        device->GetFrameStats().ResetFrame();
        pipeline.RenderOnscreenCameras();
        pipeline.UpdateVisibilityStates();
        glFinish();
        drawCalls = device->GetFrameStats().GetDrawStats().calls;
        // The device's record of the GL state must not go stale behind its back.
        device->InvalidateState();
    };
    // The same picture with direct GL calls. The vertices are rebuilt from positions and tints on
    // every frame, so the loop pays for writing and uploading them as well as for drawing.
    auto handFrame = [&]
    {
        // Set on every frame, because an engine frame may have left another viewport or clear
        // colour.
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (int i = 0; i < kSprites; ++i)
        {
            float u0, v0;
            CellUV(i % kCells, u0, v0);
            const ColorRGBA tint = Tint(i);
            const Vector3f& p = positions[size_t(i)];
            for (int k = 0; k < 4; ++k)
            {
                HandVertex& v = vertices[size_t(i) * 4 + size_t(k)];
                v.position[0] = p.x + corners[k][0];
                v.position[1] = p.y + corners[k][1];
                v.position[2] = p.z;
                v.color = tint;
                v.uv[0] = u0 + 0.5f * float(k == 1 || k == 2);
                v.uv[1] = v0 + 0.5f * float(k >= 2);
            }
        }
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "u_MVP"), 1, GL_FALSE, mvp);
        glUniform1i(glGetUniformLocation(program, "u_Texture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, handTexture);
        // The same state as the shader's pass: alpha blending, no culling and no depth test. In GL
        // a disabled depth test also stops depth writes, which matches ZWrite Off.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        // Replaces the whole buffer: 1000 sprites take 4000 vertices of 24 bytes, 96000 bytes a
        // frame.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(HandVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(HandVertex), nullptr);
        glEnableVertexAttribArray(1);
        // GL_TRUE scales the bytes to 0..1, so 255 arrives in the shader as 1.0. With a buffer
        // bound, the last argument is a byte offset into it.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(HandVertex), (const void*)12);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(HandVertex), (const void*)16);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        for (int a = 0; a < 3; ++a)
            glDisableVertexAttribArray(GLuint(a));
        glDisable(GL_BLEND);
        glFinish();
        // The calls above changed bindings and blend state without the device knowing, so its
        // record is dropped before the next engine frame.
        device->InvalidateState();
    };

    // Both loops draw the same picture: the count of pixels that differ is reported.
    engineFrame();
    // Must be read before handFrame clears and redraws the same framebuffer. These two frames are
    // not timed, which also keeps first-use work out of the measurements.
    const std::vector<uint32_t> enginePixels = ReadTestPixels(kWidth, kHeight);
    handFrame();
    const std::vector<uint32_t> handPixels = ReadTestPixels(kWidth, kHeight);
    int differing = 0;
    for (size_t i = 0; i < enginePixels.size(); ++i)
        differing += enginePixels[i] != handPixels[i];

    double engineTime = 0, handTime = 0;
    // The two frames alternate and are timed separately. The benchmark's own time for an iteration
    // covers both, so the counters are what tells them apart.
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        engineFrame();
        engineTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        handFrame();
        handTime += Seconds(start);
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = 1e3 * engineTime / n;
    state.counters["hand_loop_ms"] = 1e3 * handTime / n;
    state.counters["engine_over_hand"] = handTime > 0 ? engineTime / handTime : 0;
    // The count from the last engine frame, not an average.
    state.counters["draw_calls"] = drawCalls;
    state.counters["differing_pixels"] = differing;

    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &handTexture);
    // A program that is in use is only marked for deletion, so it is released first.
    glUseProgram(0);
    glDeleteProgram(program);
    // The game objects go before the sprites, material, shader and atlas that their renderers
    // refer to. Pending renderer registrations are processed while the scene registry still
    // exists.
    for (Vantu::GameObject* go : objects)
        Object::Delete(go);
    Renderer::ProcessPendingRegistrations();
    for (Sprite* sprite : cells)
        Object::Delete(sprite);
    Object::Delete(material);
    Object::Delete(shader);
    Object::Delete(atlas);
    DestroyCameraManager();
    DestroySceneRegistry();
    // The device is withdrawn from global use before it is destroyed, and only after the objects
    // made with it are deleted.
    SetGfxDevice(nullptr);
    RemoveShaderProgramServices();
    device.reset();
    CleanupBuiltinShaderParamNames();
    GetGraphicsCaps().ResetToDefaults();
    Platform::SetUserDomainRoot("");
}
// Each count is a run with its own setup. The library may call the function several times for one
// count while it settles the number of iterations, so the teardown has to leave things ready for
// another call. 2000 is the largest count on the coarse grid.
BENCHMARK(BM_SpriteRenderers)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
} // namespace
