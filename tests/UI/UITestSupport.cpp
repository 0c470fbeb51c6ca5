/*
 * Puts the real UI and rendering classes into the object model and builds the objects that UI
 * tests work on. Registration runs once while the program's statics are initialised, and its
 * result is kept; the fixture's SetUp checks that result before each test. The builders create a
 * game object inactive, add its components and then activate it, so activation finds the
 * components in place. The quad and shader helpers supply plain data for drawing.
 */
#include "UI/UITestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Player/Assets/TextAsset.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Shaders/Textures/Sprite.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace UITest
{
bool UseRealUIClasses()
{
    // The function's static makes the registration run once; later calls return the same answer.
    // The chain stops at the first class that is refused, which leaves those after it unregistered
    // and the result false for the whole run.
    static const bool real = UseRealClassForTests(ClassID_UIRenderer, &RegisterClass_UIRenderer) &&
                             UseRealClassForTests(ClassID_Canvas, &RegisterClass_Canvas) &&
                             UseRealClassForTests(ClassID_RectTransform, &RegisterClass_RectTransform) &&
                             UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
                             UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                             UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                             UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
                             UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
                             UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
                             UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
                             UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
                             UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
                             UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
                             UseRealClassForTests(ClassID_SpriteRenderer, &RegisterClass_SpriteRenderer) &&
                             UseRealClassForTests(ClassID_Sprite, &RegisterClass_Sprite);
    return real;
}

namespace
{
// Nothing reads this value. It exists for its initialiser, which registers the classes ahead of
// the first fixture.
const bool g_UITestSupportRealClasses = UseRealUIClasses();
} // namespace

std::string ShaderWithProperties(const char* properties)
{
    // The text goes in unchanged between the Properties braces. Both GLSL stages sit in the vertex
    // subprogram, split by VERTEX and FRAGMENT, so the fragment subprogram is left empty. The
    // newlines around the # directives are required, as GLSL wants each on a line of its own.
    // ZTest Always and Cull Off keep depth and winding from hiding a quad.
    return std::string("Shader \"Test/UI\" { Properties { ") + properties +
           " } SubShader { Pass { ZTest Always Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles \" { "
           "Bind "
           "\"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0 \"#ifdef VERTEX\nattribute "
           "vec4 "
           "_glesVertex; attribute vec4 _glesColor; attribute vec4 _glesMultiTexCoord0; uniform mat4 "
           "glstate_matrix_mvp;\nvarying lowp vec4 v_Color; varying mediump vec2 v_UV;\nvoid main() { "
           "gl_Position = "
           "glstate_matrix_mvp * _glesVertex; v_Color = _glesColor; v_UV = _glesMultiTexCoord0.xy; "
           "}\n#endif\n#ifdef "
           "FRAGMENT\nuniform sampler2D _MainTex; varying lowp vec4 v_Color; varying mediump vec2 "
           "v_UV;\nvoid main() "
           "{ gl_FragColor = v_Color * texture2D(_MainTex, v_UV); }\n#endif\n\" } } Program \"fp\" { "
           "SubProgram "
           "\"gles \" { \"\" } } } } }";
}

std::vector<UIVertex> Quad(float x, float y, float width, float height, ColorRGBA color)
{
    // The corners run lower left, upper left, upper right, lower right, with u following x and v
    // following y. Quad(10, 20, 30, 40) gives (10, 20), (10, 60), (40, 60) and (40, 20).
    return {
        UIVertex{Vector3f(x, y, 0), color, Vector2f(0, 0)},
        UIVertex{Vector3f(x, y + height, 0), color, Vector2f(0, 1)},
        UIVertex{Vector3f(x + width, y + height, 0), color, Vector2f(1, 1)},
        UIVertex{Vector3f(x + width, y, 0), color, Vector2f(1, 0)},
    };
}
} // namespace UITest

void UIFixture::SetUp()
{
    // A failed assertion returns from SetUp at once, so the base fixture isn't set up, and
    // GoogleTest skips the test's body.
    ASSERT_TRUE(UITest::UseRealUIClasses());
    GameObjectFixture::SetUp();
}

GameObject* UIFixture::NewRectObject(const char* name, Transform* parent, Vector2f sizeDelta)
{
    GameObject* go = NewGameObject(name, parent, {}, false);
    UI::RectTransform* rect = MakeReset<UI::RectTransform>(ClassID_RectTransform);
    go->AddComponentInternal(rect);
    // The size is set while the object is still inactive, so activation already sees the final
    // value.
    rect->SetSizeDelta(sizeDelta);
    go->Activate();
    return go;
}

UI::Canvas* UIFixture::NewCanvas(const char* name, int renderMode, Transform* parent, bool withRect, float z)
{
    GameObject* go = NewGameObject(name, parent, {}, false);
    if (withRect)
        go->AddComponentInternal(MakeReset<UI::RectTransform>(ClassID_RectTransform));
    // This is a world position, so the canvas stands at (0, 0, z) even under a moved parent. It
    // comes after the rect transform is added.
    go->GetTransform()->SetPosition(Vector3f(0, 0, z));
    UI::Canvas* canvas = MakeReset<UI::Canvas>(ClassID_Canvas);
    canvas->SetRenderMode(renderMode);
    go->AddComponentInternal(canvas);
    go->Activate();
    return canvas;
}

UI::UIRenderer* UIFixture::NewQuad(const char* name, Transform* parent, float x, float y, float width,
                                   float height, int32_t material, int32_t texture, ColorRGBA color)
{
    // The object gets no rect transform; x and y are built into the vertices, in the object's
    // local space. Unlike the render mode in NewCanvas, the vertices, material and texture are set
    // after activation.
    GameObject* go = NewGameObject(name, parent, {}, false);
    UI::UIRenderer* renderer = MakeReset<UI::UIRenderer>(ClassID_UIRenderer);
    go->AddComponentInternal(renderer);
    go->Activate();
    const std::vector<UIVertex> quad = UITest::Quad(x, y, width, height, color);
    renderer->SetVertices(quad.data(), int(quad.size()));
    renderer->SetMaterialAndTexture(material, texture);
    return renderer;
}
