// The renderers' animation bindings, called as the animation binding cache would: the paths each
// accepts and the words it makes of them, binding to renderers, and the values read and written
// through material slots, the property block (falling back to the materials) and the sprite; and
// the registrations the renderer classes make.
#include <map>
#include <utility>

#include "Rendering/RendererTestSupport.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/RendererAnimationBinding.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// Binds as the binding cache does: the record names the component, the binding fills its
// target pointer.
int32_t BindTo(const IAnimationBinding& binding, Object& target, const GenericBinding& generic,
               GenericBoundCurve& bound)
{
    // The later Get and Set calls receive nothing but this record, so the object must be stored
    // here; BindValue is handed targetPtr alone and cannot fill it in.
    bound.targetObject = &target;
    // The returned number describes what was bound, and the tests compare it: 21 for a material
    // slot, 100002 for a material property, 213 for the sprite.
    return binding.BindValue(target, generic, bound.targetPtr);
}

// Registration happens as a side effect of initialising this constant, before any test runs. The
// chain is evaluated left to right and stops at the first false, so a failed entry would leave the
// ones after it unregistered. Renderer comes before MeshRenderer and SpriteRenderer.
const bool g_RendererAnimationBindingRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Sprite, &RegisterClass_Sprite) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
    UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
    UseRealClassForTests(ClassID_SpriteRenderer, &RegisterClass_SpriteRenderer);

// The four colour components differ, so reading the wrong one shows: green is 0.5 between 0.25 and
// 0.75. The GLSL uses _Color alone; _Shininess exists just in the Properties block, so its value
// has to come from the declared default.
const char* kPropertiesShader =
    "Shader \"Test/Animated\" { Properties { _Color (\"c\", Color) = (0.25, 0.5, 0.75, 1) _Shininess (\"s\", "
    "Float) = 0.5 }\n SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex "
    "\"#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\nvoid main() { "
    "gl_Position = "
    "glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { "
    "gl_FragColor = _Color; }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }";

// Stands in for the binding cache by keeping one entry per pair of class and type. A second
// registration of the same pair replaces the first.
class RecordingCache : public AnimationBindingCacheInterface
{
  public:
    void RegisterIAnimationBinding(int32_t classID, int32_t type, IAnimationBinding* binding) override
    {
        // A null binding means removal. Erasing a pair that is not in the map does nothing, so a
        // cleanup that runs before any registration is harmless.
        if (binding)
            bindings[{classID, type}] = binding;
        else
            bindings.erase({classID, type});
    }
    // The pointers are borrowed; the map never deletes what they point to.
    std::map<std::pair<int32_t, int32_t>, IAnimationBinding*> bindings;
};

class RendererAnimationBindingTests : public RendererDrawFixture
{
  protected:
    // Answers a renderer with the given number of slots and no materials assigned. It has no mesh,
    // since these tests read and write values and draw nothing.
    MeshRenderer* NewRenderer(int slots)
    {
        Vantu::GameObject* go = NewGameObject("animated");
        MeshRenderer* renderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
        go->AddComponentInternal(renderer);
        renderer->SetMaterialCount(slots);
        return renderer;
    }
    Vantu::Material* NewPropertiesMaterial()
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does
        // not compile in a function that answers a pointer.
        EXPECT_TRUE(shader->SetScript(kPropertiesShader));
        Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(material->GetInstanceID());
        return material;
    }
};

TEST_F(RendererAnimationBindingTests, TheRendererClassesRegisterTheirBindingsAndRemoveThemAtShutdown)
{
    RecordingCache cache;
    // The cache is a local of this test, so the global pointer to it must be withdrawn before the
    // test ends.
    SetAnimationBindingCacheInterface(&cache);
    // The classes started before the cache existed: start their bindings again into it.
    CleanupRendererAnimationBindings();
    CleanupSpriteRendererAnimationBinding();
    InitializeRendererAnimationBindings();
    InitializeSpriteRendererAnimationBinding();
    // The size is checked before the lookups because operator[] inserts a null entry for a missing
    // pair, which would change the count.
    ASSERT_EQ(cache.bindings.size(), 3u);
    // A missing pair yields a null pointer, and dynamic_cast of null is null, so this line fails
    // for an absent binding as well as for one of the wrong type.
    EXPECT_NE(dynamic_cast<RendererAnimationBinding*>(cache.bindings[{ClassID_Renderer, 21}]), nullptr);
    EXPECT_NE(dynamic_cast<RendererMaterialAnimationBinding*>(cache.bindings[{ClassID_Renderer, 22}]),
              nullptr);
    EXPECT_NE(dynamic_cast<SpriteRendererAnimationBinding*>(cache.bindings[{ClassID_SpriteRenderer, 23}]),
              nullptr);
    CleanupRendererAnimationBindings();
    CleanupSpriteRendererAnimationBinding();
    EXPECT_TRUE(cache.bindings.empty());
    // With the local cache withdrawn, the bindings are initialised once more, which leaves them
    // started as they were before the test.
    SetAnimationBindingCacheInterface(nullptr);
    InitializeRendererAnimationBindings();
    InitializeSpriteRendererAnimationBinding();
}

TEST_F(RendererAnimationBindingTests, MaterialSlotsBindByIndexAndChangeOnlyExistingSlots)
{
    RendererAnimationBinding binding;
    struct Case
    {
        const char* path;
        bool pptr, accepted;
        uint32_t slot;
    };
    // The number in brackets becomes the attribute, so data[2] gives 2. Refused are a float curve
    // on a valid path, a negative or non-numeric index, a missing closing bracket and a misspelt
    // array name. The slot of a refused row is a placeholder that is not compared.
    const Case cases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},   {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[2]", false, false, 0}, {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[x]", true, false, 0},  {"m_Materials.Array.data[2", true, false, 0},
        {"m_Material.Array.data[2]", true, false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(binding.GenerateBinding(c.path, c.pptr, generic), c.accepted) << c.path;
        if (c.accepted)
            EXPECT_EQ(generic.attribute, c.slot) << c.path;
    }

    // Two slots make index 2 the first one past the end.
    MeshRenderer* renderer = NewRenderer(2);
    Vantu::Material* first = NewMaterial("vec4(1.0)");
    Vantu::Material* replacement = NewMaterial("vec4(0.5)");
    renderer->SetMaterial(first, 0);
    GenericBinding generic;
    ASSERT_TRUE(binding.GenerateBinding("m_Materials.Array.data[2]", true, generic));
    GenericBoundCurve third;
    // Binding succeeds although slot 2 does not exist yet. The range is checked when the value is
    // read or written, not here.
    EXPECT_EQ(BindTo(binding, *renderer, generic, third), 21);
    EXPECT_EQ(BoundWord(third), 2u);
    // Two slots: the third is neither written nor read, and the count stays.
    binding.SetPPtrValue(third, replacement->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(binding.GetPPtrValue(third), 0);
    // The record bound earlier works once the slot exists, without binding again.
    renderer->SetMaterialCount(3);
    binding.SetPPtrValue(third, replacement->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(third), replacement->GetInstanceID());
    GenericBoundCurve slot0;
    binding.GenerateBinding("m_Materials.Array.data[0]", true, generic);
    BindTo(binding, *renderer, generic, slot0);
    // Slot 0 still holds its first material, so the writes through slot 2 did not reach it.
    EXPECT_EQ(binding.GetPPtrValue(slot0), first->GetInstanceID());
    // A reference binding has no float value and answers 0.
    EXPECT_EQ(binding.GetFloatValue(slot0), 0.0f);
}

TEST_F(RendererAnimationBindingTests, MaterialPropertyPathsGiveKindComponentAndNameHash)
{
    RendererMaterialAnimationBinding binding;
    // The low 28 bits of the attribute carry the name hash. The mask drops the top four, which
    // leaves them for the kind and the component.
    const uint32_t color = GetPropertyNameHash("_Color") & 0x0FFFFFFF;
    struct Case
    {
        const char* path;
        bool pptr, accepted;
        uint32_t kind;
        int component;
    };
    // The suffix alone decides the kind: r, g, b, a give a colour, x, y, z, w a vector, and no
    // suffix a float. All accepted rows name _Color, yet ".a" gives colour component 3, ".y"
    // vector component 1 and the bare name a float. A suffix that is empty, unknown or longer than
    // one letter is refused, as are reference curves and another prefix.
    const Case cases[] = {
        {"material._Color.a", false, true, kMaterialPropertyColor, 3},
        {"material._Color.r", false, true, kMaterialPropertyColor, 0},
        {"material._Color.y", false, true, kMaterialPropertyVector, 1},
        {"material._Color.w", false, true, kMaterialPropertyVector, 3},
        {"material._Color", false, true, kMaterialPropertyFloat, 0},
        {"material._Color.alpha", false, false, 0, 0},
        {"material._Color.q", false, false, 0, 0},
        {"material._Color.", false, false, 0, 0},
        {"material._Color.a", true, false, 0, 0},
        {"materials._Color.a", false, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(binding.GenerateBinding(c.path, c.pptr, generic), c.accepted) << c.path;
        if (!c.accepted)
            continue;
        EXPECT_EQ(generic.attribute & 0x0FFFFFFF, color) << c.path;
        EXPECT_EQ(RendererMaterialAnimationBinding::Kind(generic.attribute), c.kind) << c.path;
        EXPECT_EQ(RendererMaterialAnimationBinding::Component(generic.attribute), c.component) << c.path;
    }
    // The standard CRC-32 of the name.
    EXPECT_EQ(GetPropertyNameHash("123456789") & 0x0FFFFFFF, 0xCBF43926u & 0x0FFFFFFF);
}

TEST_F(RendererAnimationBindingTests, MaterialPropertiesAreWrittenToTheBlockAndReadBackOrFromTheMaterials)
{
    RendererMaterialAnimationBinding binding;
    MeshRenderer* renderer = NewRenderer(2);
    // Slot 0 gets a material whose shader declares no properties, so a read has to go past it to
    // find the values in slot 1.
    renderer->SetMaterial(NewMaterial("vec4(1.0)"), 0);
    renderer->SetMaterial(NewPropertiesMaterial(), 1);
    const int32_t colorID = FastPropertyName("_Color").index,
                  shininessID = FastPropertyName("_Shininess").index;
    // Binds a path to the renderer and answers the record, which points at the renderer and is
    // usable while that lives. The result is 100002 even for a property that cannot be found.
    auto bind = [&](const char* path)
    {
        GenericBinding generic;
        EXPECT_TRUE(binding.GenerateBinding(path, false, generic)) << path;
        GenericBoundCurve bound;
        EXPECT_EQ(BindTo(binding, *renderer, generic, bound), 100002);
        return bound;
    };
    const GenericBoundCurve green = bind("material._Color.g");
    // Binding replaces the name hash in the low 28 bits with the property's index and keeps the
    // kind above it.
    EXPECT_EQ(BoundWord(green) & 0x0FFFFFFF, uint32_t(colorID));
    EXPECT_EQ(RendererMaterialAnimationBinding::Kind(BoundWord(green)), kMaterialPropertyColor);
    const GenericBoundCurve unknown = bind("material._NoSuchProperty.x");
    // A hash that matches no known name leaves all 28 low bits set, which marks the property as
    // unresolved.
    EXPECT_EQ(BoundWord(unknown) & 0x0FFFFFFF, 0x0FFFFFFFu);

    // No block yet: the first material that has the property answers.
    ASSERT_EQ(renderer->GetCustomProperties(), nullptr);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(green), 0.5f);
    const GenericBoundCurve shininess = bind("material._Shininess");
    EXPECT_FLOAT_EQ(binding.GetFloatValue(shininess), 0.5f);
    // An unresolved property reads as 0 instead of failing.
    EXPECT_EQ(binding.GetFloatValue(unknown), 0.0f);

    // Written values land in the block, change its hash, and are read from it.
    binding.SetFloatValue(shininess, 2.0f);
    // The first write creates the property block, which was null until now.
    ASSERT_NE(renderer->GetCustomProperties(), nullptr);
    EXPECT_FLOAT_EQ(*renderer->GetCustomProperties()->FindFloat(shininessID), 2.0f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(shininess), 2.0f);
    binding.SetFloatValue(green, 0.75f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(green), 0.75f);
    // A property the shader system knows by name, absent from the materials, is added to the block.
    const int32_t offsetID = FastPropertyName("_Offset").index;
    // The name has to be known before this bind. The FastPropertyName above made it so; without it
    // the hash would stay unresolved, as for _NoSuchProperty.
    const GenericBoundCurve z = bind("material._Offset.z");
    binding.SetFloatValue(z, 3.0f);
    const float* offset = renderer->GetCustomProperties()->FindVector(offsetID);
    ASSERT_NE(offset, nullptr);
    // The z suffix is component 2, so the value lands in the third float of the vector.
    EXPECT_FLOAT_EQ(offset[2], 3.0f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(z), 3.0f);
}

TEST_F(RendererAnimationBindingTests, TheSpriteBindsOnlyAsAReferenceCurve)
{
    SpriteRendererAnimationBinding binding;
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("m_Sprite", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Sprites", true, generic));
    ASSERT_TRUE(binding.GenerateBinding("m_Sprite", true, generic));
    // A renderer has a single sprite, so there is no index or name to encode and the attribute
    // stays 0.
    EXPECT_EQ(generic.attribute, 0u);

    Vantu::GameObject* go = NewGameObject("sprite");
    SpriteRenderer* renderer = MakeReset<SpriteRenderer>(ClassID_SpriteRenderer);
    go->AddComponentInternal(renderer);
    Sprite* sprite = static_cast<Sprite*>(Make(ClassID_Sprite));
    GenericBoundCurve bound;
    EXPECT_EQ(BindTo(binding, *renderer, generic, bound), 213);
    // A renderer without a sprite answers instance ID 0.
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    binding.SetPPtrValue(bound, sprite->GetInstanceID());
    EXPECT_EQ(renderer->GetSprite().GetInstanceID(), sprite->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(bound), sprite->GetInstanceID());
    // A mesh renderer is no sprite renderer: nothing is written.
    GenericBoundCurve wrong;
    // The result of this bind is not examined. What counts is that the record, although it names
    // an object of another class, can be written and read without effect.
    BindTo(binding, *NewRenderer(1), generic, wrong);
    binding.SetPPtrValue(wrong, sprite->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(wrong), 0);
}
} // namespace
