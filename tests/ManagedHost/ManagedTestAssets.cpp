// Assets made for the managed tests the way content files would bring them: a sprite with a
// quad of its rectangle, a text asset holding raw bytes, a render texture of a size, a script
// mapper (made on first use) that names shaders, a texture's stored state as text, and events
// on animation clips as content brings them, the built-in quad the content tool makes, the
// built-in dynamic font, an animator playing a two-state controller, one moved by root motion and
// one on a human avatar.
#include "ManagedHost/ManagedTestAssets.h"

#include <cstring>
#include <string>

#include "Animation/AnimatorTestControllers.h"
#include "Animation/Gaitrix/HumanTestRig.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/NativeObjectResolution.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Assets/TextAsset.h"
#include "Runtime/Rendering/PrimitiveRenderers.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Sprite.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Tools/ContentTool/PrimitiveMeshes.h"

namespace
{
struct TestRect
{
    float x, y, width, height;
};

// A quad over the rectangle, centred on the origin, rect.width / pixelsToUnits units wide,
// with texture coordinates of the rectangle in the texture.
MonoObject* TestPlatform_NewSprite(MonoObject* texture, const TestRect* rect, float pixelsToUnits,
                                   int32_t settings, const Vector2f* rectOffset)
{
    Texture2D* source =
        static_cast<Texture2D*>(TryGetNativeObjectFromScriptingWrapper(texture, ClassID_Texture2D));
    Sprite* sprite =
        static_cast<Sprite*>(Object::Produce(ClassID_Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    if (!sprite || pixelsToUnits <= 0)
        return nullptr;
    sprite->Reset();
    sprite->SetRect(Rectf(rect->x, rect->y, rect->width, rect->height));
    sprite->SetPixelsToUnits(pixelsToUnits);
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.texture = source;
    rd.textureRect.rect = Rectf(rect->x, rect->y, rect->width, rect->height);
    rd.textureRectOffset = *rectOffset;
    rd.settingsRaw = uint32_t(settings);
    const float w = rect->width / pixelsToUnits / 2, h = rect->height / pixelsToUnits / 2;
    const float tw = source ? float(source->GetDataWidth()) : 1.0f,
                th = source ? float(source->GetDataHeight()) : 1.0f;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    rd.vertices.resize(4);
    for (int i = 0; i < 4; ++i)
    {
        rd.vertices[size_t(i)].pos = Vector3f(corners[i][0] * w, corners[i][1] * h, 0);
        rd.vertices[size_t(i)].uv = Vector2f((rect->x + (corners[i][0] + 1) / 2 * rect->width) / tw,
                                             (rect->y + (corners[i][1] + 1) / 2 * rect->height) / th);
    }
    rd.indices = {0, 2, 1, 0, 3, 2};
    rd.uvDirty = false;
    sprite->AwakeAfterLoad(4);
    return GetScriptingWrapper(sprite);
}

// Trims a sprite made by NewSprite: the packed pixels are the texture rectangle, placed at the
// offset inside the untouched sprite rectangle.
void TestPlatform_TrimSprite(MonoObject* spriteObject, const TestRect* textureRect, const Vector2f* offset)
{
    Sprite* sprite =
        static_cast<Sprite*>(TryGetNativeObjectFromScriptingWrapper(spriteObject, ClassID_Sprite));
    if (!sprite)
        return;
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.textureRect.rect = Rectf(textureRect->x, textureRect->y, textureRect->width, textureRect->height);
    rd.textureRectOffset = *offset;
}

MonoObject* TestPlatform_NewTextAsset(MonoArray* bytes)
{
    TextAsset* asset =
        static_cast<TextAsset*>(Object::Produce(ClassID_TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    if (!asset)
        return nullptr;
    asset->Reset();
    const uint32_t length = GetScriptingArrayLength(bytes);
    const char* data = length ? static_cast<const char*>(GetScriptingArrayElementAddress(bytes, 0, 1)) : "";
    asset->SetScriptTextRaw(std::string(data, length));
    asset->AwakeAfterLoad(4);
    return GetScriptingWrapper(asset);
}

MonoObject* TestPlatform_NewRenderTexture(int32_t width, int32_t height)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(ClassID_RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    if (!texture)
        return nullptr;
    texture->Reset();
    texture->SetWidth(width);
    texture->SetHeight(height);
    return GetScriptingWrapper(texture);
}

void TestPlatform_NameShader(MonoObject* shader, MonoString* name)
{
    Shader* resolved = static_cast<Shader*>(TryGetNativeObjectFromScriptingWrapper(shader, ClassID_Shader));
    if (!resolved)
        return;
    if (!GetScriptMapper())
    {
        Object* mapper = Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault);
        mapper->Reset();
        GlobalManagerTable::SetSlot(kScriptMapperSlot, static_cast<GameManager*>(mapper));
    }
    GetScriptMapper()->AddShader(resolved, ScriptingStringToUTF8(name));
}

// "format|mipmap|readable|colour space|pixels kept".
MonoString* TestPlatform_TextureState(MonoObject* texture)
{
    const Texture2D* t =
        static_cast<Texture2D*>(TryGetNativeObjectFromScriptingWrapper(texture, ClassID_Texture2D));
    if (!t)
        return NewScriptingString("none");
    const std::string state = std::to_string(t->GetTextureFormat()) + "|" + std::to_string(t->HasMipMap()) +
                              "|" + std::to_string(t->IsReadable()) + "|" +
                              std::to_string(t->GetStoredColorSpace()) + "|" +
                              std::to_string(t->GetRawImageData() != nullptr);
    return NewScriptingString(state);
}

// An event with every parameter, as a content file's clip holds it.
void TestPlatform_AddClipEvent(MonoObject* clipWrapper, float time, MonoString* function, MonoString* data,
                               float floatParameter, int32_t intParameter, MonoObject* reference)
{
    auto* clip = static_cast<AnimationClip*>(TryGetNativeObjectFromScriptingWrapper(clipWrapper, ClassID_AnimationClip));
    if (!clip)
        return;
    AnimationEvent event;
    event.time = time;
    event.functionName = ScriptingStringToUTF8(function);
    event.data = ScriptingStringToUTF8(data);
    event.floatParameter = floatParameter;
    event.intParameter = intParameter;
    event.objectReferenceParameter = PPtr<Object>(reference ? GetInstanceIDFromScriptingWrapper(reference) : 0);
    clip->AddEvent(event);
}

// The test data folder has no built-in resources: primitives find the content tool's quad here
// while it is in use, and the other meshes where they found them before; their filters and
// renderers are filled as the rendering module fills them.
class BuiltinQuadSupport : public RenderingPrimitiveSupport
{
  public:
    PrimitiveSupportInterface* previous = nullptr;
    Mesh* quad = nullptr;

    Object* GetBuiltinMesh(const char* name) override
    {
        return std::strcmp(name, "Quad.fbx") == 0 ? quad : previous->GetBuiltinMesh(name);
    }
};

BuiltinQuadSupport g_QuadSupport;

// On: the quad is made once and kept for the process (scripts may keep it as a template).
void TestPlatform_UseBuiltinQuad(MonoBoolean on)
{
    if (!on)
    {
        if (g_QuadSupport.previous)
            SetPrimitiveSupportInterface(g_QuadSupport.previous);
        g_QuadSupport.previous = nullptr;
        return;
    }
    if (g_QuadSupport.previous)
        return;
    if (!g_QuadSupport.quad)
    {
        MeshGeometry geometry;
        Mesh* mesh =
            static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        if (!mesh || !GeneratePrimitiveMesh("quad", geometry))
            return;
        mesh->Reset();
        mesh->SetName("Quad");
        if (!BuildMeshFromGeometry(geometry, *mesh))
            return;
        mesh->AwakeAfterLoad(kAwakeCreatedFromCode);
        g_QuadSupport.quad = mesh;
    }
    g_QuadSupport.previous = &GetPrimitiveSupportInterface();
    SetPrimitiveSupportInterface(&g_QuadSupport);
}

// The dynamic font the default resources name "Arial.ttf": the first of their font files that
// exists, at size 16, DejaVu for the characters it lacks, rasterising into the texture and drawn
// with the material (either may be shared with the script, which keeps both); null when no
// font file is installed.
MonoObject* TestPlatform_NewDynamicFont(MonoObject* textureObject, MonoObject* materialObject)
{
    Texture2D* texture =
        static_cast<Texture2D*>(TryGetNativeObjectFromScriptingWrapper(textureObject, ClassID_Texture2D));
    static const char* const files[] = {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    std::string bytes;
    for (const char* file : files)
        if (ReadWholeFile(bytes, file) && !bytes.empty())
            break;
    if (bytes.empty() || !texture)
        return nullptr;
    Font* font = static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemFont, kCreateObjectDefault));
    if (!font)
        return nullptr;
    font->Reset();
    font->SetName("Arial.ttf");
    font->SetConvertCase(kDynamicFontConvertCase);
    font->GetFontDataForEdit().assign(bytes.begin(), bytes.end());
    font->SetFontNames({"DejaVu Sans"});
    font->SetFontSize(16);
    font->SetTexture(PPtr<Texture>(texture->GetInstanceID()));
    if (materialObject)
        font->SetMaterial(PPtr<Vantu::Material>(GetInstanceIDFromScriptingWrapper(materialObject)));
    font->AwakeAfterLoad(kAwakeCreatedFromCode);
    return GetScriptingWrapper(font);
}

// An animator on the game object playing two layers of states "A" (a clip "A" that moves the
// transform at path in x from 0 to 1 over a second, looping) and "B" (clip "B", from 10 to 11);
// the second layer is synchronized with the first. Null without a game object.
MonoObject* TestPlatform_AddTwoStateAnimator(MonoObject* gameObjectWrapper, MonoString* path)
{
    auto* gameObject = static_cast<Vantu::GameObject*>(
        TryGetNativeObjectFromScriptingWrapper(gameObjectWrapper, ClassID_GameObject));
    if (!gameObject)
        return nullptr;
    const std::string target = ScriptingStringToUTF8(path);
    AnimationClip* clips[2] = {};
    const char* names[2] = {"A", "B"};
    for (int i = 0; i < 2; ++i)
    {
        clips[i] = static_cast<AnimationClip*>(
            Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        clips[i]->Reset();
        clips[i]->SetName(names[i]);
        animator_content::MakeMovingClip(*clips[i], target.c_str(), i * 10.0f, i * 10.0f + 1);
    }
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    controller->SetName("two states");
    animator_content::GiveTwoStateConstant(*controller, *clips[0], *clips[1], false, 2);
    auto* constant = const_cast<gaitrix::ControllerConstant*>(controller->GetControllerConstant());
    constant->m_LayerArray.Get()[1]->m_StateMachineMotionSetIndex = 1;
    auto* animator =
        static_cast<Animator*>(Object::Produce(ClassID_Animator, 0, kMemBaseObject, kCreateObjectDefault));
    animator->Reset();
    animator->m_Controller = controller;
    gameObject->AddComponentInternal(animator);
    return GetScriptingWrapper(animator);
}

// An animator on the game object playing one state of a clip whose motion moves 2 units along x
// per second, on a generic avatar whose root is the root-motion bone, with apply root motion set.
// Null without a game object.
MonoObject* TestPlatform_AddWalkingAnimator(MonoObject* gameObjectWrapper)
{
    auto* gameObject = static_cast<Vantu::GameObject*>(
        TryGetNativeObjectFromScriptingWrapper(gameObjectWrapper, ClassID_GameObject));
    if (!gameObject)
        return nullptr;
    auto* clip = static_cast<AnimationClip*>(
        Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName("walk");
    animator_content::MakeWalkClip(*clip);
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    controller->SetName("walking");
    animator_content::GiveTwoStateConstant(*controller, *clip, *clip, false);
    auto* avatar =
        static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    avatar->SetName("walker");
    animator_content::GiveAvatarConstant(*avatar, &animator_content::MakeWalkerAvatarConstant);
    auto* animator =
        static_cast<Animator*>(Object::Produce(ClassID_Animator, 0, kMemBaseObject, kCreateObjectDefault));
    animator->Reset();
    animator->m_Controller = controller;
    animator->m_Avatar = avatar;
    animator->m_ApplyRootMotion = true;
    gameObject->AddComponentInternal(animator);
    return GetScriptingWrapper(animator);
}

// An animator on the game object with the human rig of the human tests as its avatar, without
// transform hierarchy, playing the two-layer controller over clips that move nothing of the rig
// (the first layer has an IK pass, the second as asked). Null without a game object.
MonoObject* TestPlatform_AddHumanAnimator(MonoObject* gameObjectWrapper, MonoBoolean secondLayerIK)
{
    auto* gameObject = static_cast<Vantu::GameObject*>(
        TryGetNativeObjectFromScriptingWrapper(gameObjectWrapper, ClassID_GameObject));
    if (!gameObject)
        return nullptr;
    // The avatars' constants point into the rig's blocks: one rig for the whole run.
    static HumanTestRig* rig = new HumanTestRig();
    auto* clip = static_cast<AnimationClip*>(
        Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName("still");
    animator_content::MakeMovingClip(*clip, "nothing", 0, 0);
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    controller->SetName("human layers");
    animator_content::GiveTwoStateConstant(*controller, *clip, *clip, false, 2);
    const_cast<gaitrix::ControllerConstant*>(controller->GetControllerConstant())->m_LayerArray.Get()[1]->m_IKPass =
        secondLayerIK != 0;
    auto* avatar = static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    avatar->SetName("human");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*avatar, bytes, 0); // makes the default constant
    *const_cast<gaitrix::AvatarConstant*>(avatar->GetAsset()) = *rig->constant;
    auto* animator =
        static_cast<Animator*>(Object::Produce(ClassID_Animator, 0, kMemBaseObject, kCreateObjectDefault));
    animator->Reset();
    animator->m_Controller = controller;
    animator->m_Avatar = avatar;
    animator->m_HasTransformHierarchy = false;
    gameObject->AddComponentInternal(animator);
    return GetScriptingWrapper(animator);
}

void AddAssetFunction(const char* name, const void* function)
{
    mono_add_internal_call((std::string("VantuTests.TestPlatform::") + name).c_str(), function);
}
} // namespace

void RegisterManagedTestAssets()
{
    AddAssetFunction("NewSprite", reinterpret_cast<const void*>(&TestPlatform_NewSprite));
    AddAssetFunction("TrimSprite", reinterpret_cast<const void*>(&TestPlatform_TrimSprite));
    AddAssetFunction("NewTextAsset", reinterpret_cast<const void*>(&TestPlatform_NewTextAsset));
    AddAssetFunction("NewRenderTexture", reinterpret_cast<const void*>(&TestPlatform_NewRenderTexture));
    AddAssetFunction("NameShader", reinterpret_cast<const void*>(&TestPlatform_NameShader));
    AddAssetFunction("TextureState", reinterpret_cast<const void*>(&TestPlatform_TextureState));
    AddAssetFunction("AddClipEvent", reinterpret_cast<const void*>(&TestPlatform_AddClipEvent));
    AddAssetFunction("UseBuiltinQuad", reinterpret_cast<const void*>(&TestPlatform_UseBuiltinQuad));
    AddAssetFunction("NewDynamicFont", reinterpret_cast<const void*>(&TestPlatform_NewDynamicFont));
    AddAssetFunction("AddTwoStateAnimator", reinterpret_cast<const void*>(&TestPlatform_AddTwoStateAnimator));
    AddAssetFunction("AddWalkingAnimator", reinterpret_cast<const void*>(&TestPlatform_AddWalkingAnimator));
    AddAssetFunction("AddHumanAnimator", reinterpret_cast<const void*>(&TestPlatform_AddHumanAnimator));
}
