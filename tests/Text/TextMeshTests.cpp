// The text mesh component: placement by anchor and alignment, scale and depth, regeneration,
// the hand-over to the mesh renderer; and text drawn by a camera on Mesa with its pixels read
// back (on the 2.0 and the 3.0 device).
#include "Core/Objects/GameObjectTestSupport.h"
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Text/TextTestSupport.h"

namespace
{
// The chain stops at the first registration that gives false, and the classes after it are then
// not asked for. It runs during static initialisation, where no test can fail, so both fixtures
// assert the result first thing in SetUp.
const bool g_TextMeshRealClasses = UseRealClassForTests(ClassID_Font, &RegisterClass_Font) &&
                                   UseRealClassForTests(ClassID_TextMesh, &RegisterClass_TextMesh) &&
                                   UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
                                   UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
                                   UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
                                   UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                                   UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                                   UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
                                   UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
                                   UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
                                   UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
                                   UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter);

using Vantu::GameObject;

// Box glyphs of 10 by 10 advancing 10, line spacing 12, pixel scale 1.
Font* MakeBoxFont(ObjectFixture& fixture)
{
    Font* font = static_cast<Font*>(fixture.Make(ClassID_Font));
    font->Reset();
    font->SetLineSpacing(12);
    font->SetPixelScale(1);
    // Codes 32 to 127 share one box, the space included, so widths are a plain count: "ab" is 20
    // wide and "abcd" 40. The rect starts at y 0 with height -10, hanging the glyph below its
    // origin. A newline is outside the range and gets no glyph.
    for (int c = 32; c < 128; ++c)
        font->AddCharacterInfo(c, Rectf(0, 0, 1, 1), Rectf(0, 0, 10, -10), 10, false, 0, 0);
    return font;
}

// Fixture for tests that look at the generated mesh without drawing it. The box font is made anew
// for each test, after the base set-up, because it comes from the fixture's own Make.
struct TextMeshTests : GameObjectFixture
{
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against classes that were not registered.
        ASSERT_TRUE(g_TextMeshRealClasses);
        GameObjectFixture::SetUp();
        // The generator is flushed through a static call, so what it holds is not tied to one
        // fixture object. Flushing here and again in TearDown keeps one test's generated text from
        // reaching the next.
        TextMeshGenerator::Flush();
        font = MakeBoxFont(*this);
    }
    void TearDown() override
    {
        GameObjectFixture::TearDown();
        TextMeshGenerator::Flush();
    }
    // The text is set last, when font, anchor and alignment are in place and the object is active,
    // so the mesh a test reads was laid out with these settings. Passing false for withRenderer
    // leaves the object without a renderer, for the test that adds one afterwards.
    TextMesh* NewTextMesh(const char* text, int anchor = 0, int alignment = 0, bool withRenderer = true)
    {
        GameObject* go = NewGameObject("text", nullptr, {}, false);
        if (withRenderer)
            go->AddComponentInternal(MakeReset<MeshRenderer>(ClassID_MeshRenderer));
        TextMesh* mesh = MakeReset<TextMesh>(ClassID_TextMesh);
        mesh->SetFont(PPtr<Font>(font));
        mesh->SetAnchor(anchor);
        mesh->SetAlignment(alignment);
        go->AddComponentInternal(mesh);
        go->Activate();
        mesh->SetText(text);
        return mesh;
    }
    // Measures the vertices themselves and not the bounds stored with the mesh, so a test can hold
    // the two against each other. The buffer is sized from the vertex count first, because
    // CopyVertices gets only a bare pointer. The box is returned by value and stays as it was when
    // the mesh changes later.
    static MinMaxAABB Extent(Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.CopyVertices(positions.data());
        MinMaxAABB box;
        for (const Vector3f& p : positions)
            box.Encapsulate(p);
        return box;
    }
    Font* font = nullptr;
    // As a member it is constructed before SetUp and destroyed after TearDown, so it is there for
    // both.
    LogCapture log;
};

TEST_F(TextMeshTests, TheAnchorPutsTheBlocksCornerOrCentreAtTheOrigin)
{
    // Two lines, 20 and 40 wide: the block is 40 by 24 (y up after the flip).
    struct Case
    {
        int anchor;
        Vector3f min, max;
    } cases[] = {
        {0, {0, -24, 0}, {40, 0, 0}},
        {8, {-40, 0, 0}, {0, 24, 0}},
        {4, {-20, -12, 0}, {20, 12, 0}},
        {2, {-40, -24, 0}, {0, 0, 0}},
    };
    // The alignment runs inside the anchor loop because the bounds must not depend on it:
    // alignment only shifts the shorter line "ab" within the 40 wide block.
    for (const Case& c : cases)
        for (int alignment = 0; alignment < 3; ++alignment)
        {
            TextMesh* text = NewTextMesh("ab\nabcd", c.anchor, alignment);
            const AABB bounds = text->GetMesh()->GetBounds();
            const MinMaxAABB drawn = Extent(*text->GetMesh());
            // Only x and y are compared; the z values in the table are not looked at.
            for (int axis = 0; axis < 2; ++axis)
            {
                // The bounds are a centre with half sizes, so the edges are worked out first. For
                // anchor 4 the centre is 0 and the half width 20, which gives -20 and 20.
                EXPECT_FLOAT_EQ(bounds.m_Center[axis] - bounds.m_Extent[axis], c.min[axis])
                    << "anchor " << c.anchor << " alignment " << alignment << " axis " << axis;
                EXPECT_FLOAT_EQ(bounds.m_Center[axis] + bounds.m_Extent[axis], c.max[axis])
                    << "anchor " << c.anchor << " alignment " << alignment << " axis " << axis;
                // The glyphs need only lie inside the block, not fill it: a box is 10 high in a
                // line of 12, so the drawn height falls short of 24. The small tolerance allows
                // for rounding.
                EXPECT_GE(drawn.m_Min[axis], c.min[axis] - 1e-4f);
                EXPECT_LE(drawn.m_Max[axis], c.max[axis] + 1e-4f);
            }
        }
}

TEST_F(TextMeshTests, CharacterSizeScalesAndOffsetMovesInDepth)
{
    TextMesh* text = NewTextMesh("abc");
    // Measured before the changes, since the second measurement goes through the same text
    // component.
    const MinMaxAABB one = Extent(*text->GetMesh());
    text->SetCharacterSize(2);
    text->SetOffsetZ(3);
    // Applied by hand so that the mesh read next has both the new size and the new depth.
    text->ApplyToMesh();
    const MinMaxAABB two = Extent(*text->GetMesh());
    // Three glyphs of 10 reach x 30 at size 1 and must reach 60 at size 2.
    EXPECT_FLOAT_EQ(two.m_Max.x, 2 * one.m_Max.x);
    EXPECT_FLOAT_EQ(two.m_Min.y, 2 * one.m_Min.y);
    // Smallest and largest z are both 3: the text stays flat, and the offset is not multiplied by
    // the character size, which would give 6.
    EXPECT_FLOAT_EQ(two.m_Min.z, 3);
    EXPECT_FLOAT_EQ(two.m_Max.z, 3);
}

TEST_F(TextMeshTests, TheSameTextDoesNotRegenerate)
{
    TextMesh* text = NewTextMesh("abc");
    // Creating the text has already generated it, so the count is compared with this starting
    // value and not with a fixed number.
    const int generations = text->GetGenerationCount();
    text->SetText("abc");
    EXPECT_EQ(text->GetGenerationCount(), generations);
    // The new text has the same length as the old one, so a comparison by length alone would miss
    // the change.
    text->SetText("abd");
    EXPECT_EQ(text->GetGenerationCount(), generations + 1);
}

TEST_F(TextMeshTests, ARendererAddedLaterGetsTheMesh)
{
    // The text is complete and its object active before the renderer arrives, the reverse of the
    // order in NewTextMesh.
    TextMesh* text = NewTextMesh("abc", 0, 0, false);
    MeshRenderer* renderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
    text->GetGameObject()->AddComponentInternal(renderer);
    EXPECT_EQ(renderer->GetSharedMeshReference().GetInstanceID(), text->GetMesh()->GetInstanceID());
}

TEST_F(TextMeshTests, StoredFormRoundTrips)
{
    TextMesh* text = NewTextMesh("stored", 5, 2);
    text->SetCharacterSize(0.25f);
    text->SetColor(ColorRGBA(1, 2, 3, 4));
    dynamic_array<uint8_t> bytes = TextTest::WriteToBytes(*text);
    TextMesh* copy = MakeReset<TextMesh>(ClassID_TextMesh);
    TextTest::ReadFromBytes(*copy, bytes);
    EXPECT_EQ(copy->GetText(), "stored");
    EXPECT_EQ(TextTest::WriteToBytes(*copy).size(), bytes.size());
    // Comparing the bytes covers the stored fields that are not checked by name, such as anchor 5,
    // alignment 2, size 0.25 and the colour.
    const dynamic_array<uint8_t> again = TextTest::WriteToBytes(*copy);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin()));
}

// Text through the texture's alpha: white where the glyphs are, black elsewhere.
const char* kTextMeshFontShader =
    "Shader \"Test/Text\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { "
    "Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"#ifdef VERTEX\nattribute "
    "vec4 "
    "_glesVertex; attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp; varying mediump vec2 "
    "v_UV;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_UV = _glesMultiTexCoord0.xy; }\n"
    "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex; varying mediump vec2 v_UV;\nvoid main() { "
    "gl_FragColor = vec4(texture2D(_MainTex, v_UV).aaa, 1.0); }\n#endif\n\" } } Program \"fp\" { SubProgram "
    "\"gles \" { \"\" } } } } }";

// Fixture for text that goes all the way to pixels. The flush happens while the drawing fixture is
// up: after its set-up, and before its teardown.
class TextMeshDrawTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_TextMeshRealClasses);
        RendererDrawFixture::SetUp();
        TextMeshGenerator::Flush();
    }
    void TearDown() override
    {
        TextMeshGenerator::Flush();
        RendererDrawFixture::TearDown();
    }
};

TEST_F(TextMeshDrawTests, GlyphsAreDrawnWhereTheTextIs)
{
    NewCamera();
    Texture2D* texture = MakeReset<Texture2D>(ClassID_Texture2D);
    Font* font = MakeReset<Font>(ClassID_Font);
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(16);
    font->SetLineSpacing(19);
    font->SetAscent(15);
    font->SetPixelScale(0.125f); // one glyph pixel per screen pixel at 8 pixels a unit
    // ReadFile gives an empty vector when the file cannot be opened, so this test depends on the
    // font being installed at this path.
    font->GetFontDataForEdit() = TextTest::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    font->GetFontNamesForEdit() = {"DejaVu Sans"};
    font->SetTexture(PPtr<Texture>(texture));
    // Comes after the data, names, sizes and texture, so that the font wakes with its settings
    // complete.
    font->AwakeAfterLoad(0);

    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(shader->SetScript(kTextMeshFontShader));
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
    // The material comes from CreateMaterial and not from the fixture's Make, so its ID is added
    // to the fixture's list by hand.
    created.push_back(material->GetInstanceID());
    // This is the texture given to the font above, so the shader samples the glyphs the font puts
    // there.
    material->SetTexture(FastPropertyName("_MainTex").index, texture->GetInstanceID());

    GameObject* go = NewGameObject("text", nullptr, {}, false);
    MeshRenderer* renderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
    go->AddComponentInternal(renderer);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material, 0);
    TextMesh* text = MakeReset<TextMesh>(ClassID_TextMesh);
    text->SetFont(PPtr<Font>(font));
    text->SetAnchor(4); // middle centre: centred on the origin, the middle of the view
    text->SetAlignment(1);
    go->AddComponentInternal(text);
    renderer->AwakeAfterLoad(0);
    go->Activate();
    // Two full blocks with a space between.
    text->SetText("\xE2\x96\x88 \xE2\x96\x88");
    // Without vertices the checks below would only report black pixels where white was expected;
    // stopping here names the cause.
    ASSERT_GT(text->GetMesh()->GetVertexCount(), 0u);

    EXPECT_GE(DrawFrame(), 1);
    // The shader copies the alpha to red, green and blue and writes alpha 1, so a fully covered
    // texel is exactly white and an empty one exactly black. A partly covered edge would match
    // neither, which is why the points keep away from edges.
    const uint32_t white = RGBA(255, 255, 255, 255), black = RGBA(0, 0, 0, 255);
    // The blocks left and right of the middle, the space between them, the background around.
    EXPECT_EQ(At(-0.9f, 0), white);
    // At 8 pixels a unit, 0.9 is about 7 pixels from the middle, inside a block, while the middle
    // itself falls in the space.
    EXPECT_EQ(At(0.9f, 0), white);
    EXPECT_EQ(At(-0.9f, 0.6f), white);
    EXPECT_EQ(At(0, 0), black);
    EXPECT_EQ(At(-0.9f, 1.5f), black);
    EXPECT_EQ(At(0.9f, -1.5f), black);
    EXPECT_EQ(At(-0.9f, 1.9f), black);
    EXPECT_EQ(At(0.9f, -1.9f), black);
}
} // namespace
