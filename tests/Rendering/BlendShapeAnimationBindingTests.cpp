// The blend shape weights' animation binding, called as the animation binding cache would.
#include <gtest/gtest.h>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Runtime/Player/WebFiles/Crc32.h"
#include "Runtime/Rendering/BlendShapeAnimationBinding.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"

namespace
{
// Binds as the binding cache does: the record names the component, the binding fills its
// target pointer.
int32_t BindTo(const IAnimationBinding& binding, Object& target, const GenericBinding& generic,
               GenericBoundCurve& bound)
{
    // Set before the call and whatever its result: a failed bind still leaves the object in the
    // record, and only the returned value tells the caller that there is no target.
    bound.targetObject = &target;
    return binding.BindValue(target, generic, bound.targetPtr);
}

// Runs during static initialisation, before a test can create objects. The chain stops at the
// first registration that returns false, so the later classes would then stay unregistered.
const bool g_BlendShapeAnimationBindingRealClasses =
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer);

// Hashes the characters without the terminating zero, which is the form a curve's attribute takes
// for the name after the prefix.
uint32_t Crc(const std::string& text)
{
    return Crc32Final(Crc32Update(Crc32Init(), text.data(), text.size()));
}

class BlendShapeAnimationBindingTests : public GameObjectFixture
{
  protected:
    SkinnedMeshRenderer* NewRenderer(bool withMesh)
    {
        SkinnedMeshRenderer* renderer = MakeReset<SkinnedMeshRenderer>(ClassID_SkinnedMeshRenderer);
        if (withMesh)
        {
            Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
            // The push order fixes the channel indices the tests rely on: smile is 0, blink is 1,
            // frown is 2.
            for (const char* name : {"smile", "blink", "frown"})
            {
                MeshBlendShapeChannel channel;
                channel.name = name;
                // A curve carries only the hash of its channel's name, so this must be the same
                // CRC-32 that GenerateBinding computes.
                channel.nameHash = Crc(name);
                mesh->m_Shapes.channels.push_back(channel);
            }
            renderer->SetMesh(mesh);
        }
        return renderer;
    }
    BlendshapePropertyBinding binding;
};

TEST_F(BlendShapeAnimationBindingTests, CurvesBindToTheChannelOfTheirNameAndDriveItsWeight)
{
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("blendShape.blink", true, generic)) << "object-reference curve";
    EXPECT_FALSE(binding.GenerateBinding("material.blink", false, generic));
    // The bare prefix is accepted. A CRC-32 over no bytes starts at all ones and is inverted at
    // the end, which gives 0.
    ASSERT_TRUE(binding.GenerateBinding("blendShape.", false, generic));
    EXPECT_EQ(generic.attribute, 0u) << "the CRC-32 of the empty name";
    ASSERT_TRUE(binding.GenerateBinding("blendShape.blink", false, generic));
    EXPECT_EQ(generic.attribute, 0x323895DDu) << "the IEEE CRC-32 of \"blink\"";

    SkinnedMeshRenderer* renderer = NewRenderer(true);
    GenericBoundCurve bound;
    EXPECT_EQ(BindTo(binding, *renderer, generic, bound), BlendshapePropertyBinding::kValueType);
    // The bound word is the channel's index in the mesh: blink was pushed second, hence 1, the
    // same index the renderer is asked for below.
    EXPECT_EQ(BoundWord(bound), 1u);
    EXPECT_EQ(binding.GetFloatValue(bound), 0.0f) << "never stored";
    binding.SetFloatValue(bound, 30.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 30.0f);
    EXPECT_EQ(binding.GetFloatValue(bound), 30.0f);

    GenericBinding missing;
    ASSERT_TRUE(binding.GenerateBinding("blendShape.wink", false, missing));
    GenericBoundCurve none;
    EXPECT_EQ(BindTo(binding, *renderer, missing, none), -1);
    // The attribute is still blink's, which bound on the first renderer, so the -1 here can come
    // only from the absent mesh.
    EXPECT_EQ(BindTo(binding, *NewRenderer(false), generic, none), -1) << "no mesh";
}

// Called through the binding interface, as the tools reach every custom binding.
TEST_F(BlendShapeAnimationBindingTests, SerializedPathsAndAttributesConvert)
{
    const IAnimationBinding& through = binding;
    SkinnedMeshRenderer* renderer = NewRenderer(true);
    // The empty expectations cover an index past the three channels, an index without digits,
    // another property, a renderer without a mesh, a component of another class and no component.
    struct Case
    {
        Object* component;
        const char* path;
        const char* attribute;
    } const cases[] = {
        {renderer, "m_BlendShapeWeights.Array.data[2]", "blendShape.frown"},
        {renderer, "m_BlendShapeWeights.Array.data[0]", "blendShape.smile"},
        {renderer, "m_BlendShapeWeights.Array.data[7]", ""},
        {renderer, "m_BlendShapeWeights.Array.data[]", ""},
        {renderer, "m_Materials.Array.data[0]", ""},
        {NewRenderer(false), "m_BlendShapeWeights.Array.data[0]", ""},
        {Make(ClassID_Mesh), "m_BlendShapeWeights.Array.data[0]", ""},
        {nullptr, "m_BlendShapeWeights.Array.data[0]", ""},
    };
    for (const Case& c : cases)
    {
        // Starts with text in it, so a conversion that returns early without clearing its output
        // fails the cases that expect an empty string.
        std::string attribute = "stale";
        through.SerializedPropertyPathToCurveAttribute(c.component, c.path, attribute);
        EXPECT_EQ(attribute, c.attribute) << c.path;
    }

    GenericBoundCurve bound;
    bound.targetObject = renderer;
    // Index 4 lies past the channels of the renderer's mesh. This direction writes the bound word
    // into the path without looking the channel up.
    bound.targetPtr = BoundWordPointer(4);
    std::string path;
    through.CurveAttributeToSerializedPropertyPath(bound, path);
    EXPECT_EQ(path, "m_BlendShapeWeights.Array.data[4]");
}
} // namespace
