// Property sheets, texture environments and the property lookup chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "LogCapture.h"
#include "Prismel/PrismelTestSupport.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TexEnvTexture.h"

namespace
{
// Checks how property sheets store textures, vectors and float arrays, and in which order a
// property is looked up. The fake texture stands in for a real one and records the texture
// environments that use it, so tests can see when a sheet attaches to a texture or lets go of it.
// The fixture starts the shader system, which provides the global sheet, on top of freshly emptied
// name registries. A texture has to outlive every sheet that refers to it, which decides where the
// tests declare their textures.
class FakeTexture : public TexEnvTexture
{
  public:
    FakeTexture(int id, int dimension, int width = 64, int height = 32)
        : m_ID(id), m_Dim(dimension), m_W(width), m_H(height)
    {
    }
    int32_t GetInstanceID() const override { return m_ID; }
    int32_t GetDimension() const override { return m_Dim; }
    int32_t GetDataWidth() const override { return m_W; }
    int32_t GetDataHeight() const override { return m_H; }
    float GetTexelSizeX() const override { return 1.0f / float(m_W); }
    float GetTexelSizeY() const override { return 1.0f / float(m_H); }
    float GetUVScaleX() const override { return uvScale[0]; }
    float GetUVScaleY() const override { return uvScale[1]; }
    uint32_t GetDeviceTexture() const override { return 77; }
    void AddTexEnvUser(Prismel::TexEnv* env) override { users.push_back(env); }
    void RemoveTexEnvUser(Prismel::TexEnv* env, int) override
    {
        // Drops one entry per call and relies on finding it, so each removal must follow a
        // matching add.
        users.erase(std::find(users.begin(), users.end(), env));
    }

    float uvScale[2] = {1, 1};
    std::vector<Prismel::TexEnv*> users;

  private:
    int m_ID, m_Dim, m_W, m_H;
};

class PropertySheetTests : public PrismelTest
{
  protected:
    void SetUp() override
    {
        PrismelTest::SetUp();
        InitializeShaderSystem();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the shader system goes down while the name registries are still
        // filled.
        ShutdownShaderSystem();
        PrismelTest::TearDown();
    }
    // Outlive the global sheet, which is destroyed at tear-down.
    std::vector<FakeTexture> m_Textures;
    static int32_t ID(const char* name) { return FastPropertyName(name).index; }
    static std::vector<float> Vec(const float* v)
    {
        // A missing vector becomes an empty list, so a comparison fails cleanly instead of reading
        // through null.
        return v ? std::vector<float>(v, v + 4) : std::vector<float>();
    }
};

// The _ST vector holds the tiling multiplied by the texture's UV scale, then the offset as given:
// 2 * 0.5 = 1 and 3 * 1 = 3. Tiling and offset are set before any texture is assigned and must
// survive the assignment. _TexelSize holds 1/width, 1/height, width and height.
TEST_F(PropertySheetTests, TextureCompanionsFollowTilingAndUVScale)
{
    FakeTexture texture(5, Prismel::kTexEnvDim2D);
    texture.uvScale[0] = 0.5f;
    {
        Prismel::PropertySheet sheet;
        const int32_t mainTex = ID("_MainTex");
        sheet.SetTextureScale(mainTex, 2, 3);
        sheet.SetTextureOffset(mainTex, 0.25f, 0.5f);
        float* st = nullptr;
        Prismel::TexEnv* env = sheet.SetTexture(mainTex, &texture, &st);
        EXPECT_EQ(Vec(sheet.GetVector(ID("_MainTex_ST"))), (std::vector<float>{1, 3, 0.25f, 0.5f}));
        EXPECT_EQ(st, sheet.GetVector(ID("_MainTex_ST")));
        EXPECT_EQ(Vec(sheet.GetVector(ID("_MainTex_TexelSize"))),
                  (std::vector<float>{1 / 64.f, 1 / 32.f, 64, 32}));
        EXPECT_EQ(env->m_ResolvedTextureID, 5);
        EXPECT_EQ(texture.users.size(), 1u);

        // The copy registers as a second user of the texture, and its scale-offset pointer must
        // lead into its own storage; a pointer into the original would dangle once that sheet is
        // gone.
        Prismel::PropertySheet copy(sheet);
        const Prismel::PropertySheet::TextureEntry* copied = copy.GetTextureEntry(mainTex);
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->scaleOffsetValue, copy.GetVector(ID("_MainTex_ST")));
        EXPECT_NE(copied->scaleOffsetValue, sheet.GetVector(ID("_MainTex_ST")));
        EXPECT_EQ(Vec(copied->scaleOffsetValue), (std::vector<float>{1, 3, 0.25f, 0.5f}));
        EXPECT_EQ(texture.users.size(), 2u);

        // Clearing the texture resets the texel size to ones and detaches only this sheet; the
        // copy stays the one remaining user until the block ends.
        sheet.SetTexture(mainTex, nullptr);
        EXPECT_EQ(Vec(sheet.GetVector(ID("_MainTex_TexelSize"))), (std::vector<float>{1, 1, 1, 1}));
        EXPECT_EQ(texture.users.size(), 1u);
    }
    EXPECT_TRUE(texture.users.empty());
}

// A texture of the wrong dimension is logged as an error but still assigned, so the environment
// holds ID 9 afterwards.
TEST_F(PropertySheetTests, DimensionMismatchIsReportedAndAssigned)
{
    Prismel::ParserProperty cube;
    cube.m_Name = "_Cube";
    cube.m_Type = Prismel::kParserPropTexture;
    cube.m_TextureDimension = kTexDimCUBE;
    FakeTexture flat(9, Prismel::kTexEnvDim2D);
    FakeTexture cubeTexture(10, 4);
    Prismel::PropertySheet sheet;
    const int32_t id = ID("_Cube");
    sheet.AddTexEnv(id, new Prismel::TexEnv(cube));
    LogCapture log;
    sheet.SetTexture(id, &flat);
    EXPECT_TRUE(
        log.Saw("Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match"))
        << log.Text();
    EXPECT_EQ(sheet.GetTexEnv(id)->m_TextureID, 9);

    log.Clear();
    // An environment without a required dimension takes the cubemap silently, so the single log
    // line comes from flatEnv. That one was given no property name, and its message therefore has
    // none.
    Prismel::TexEnv any;
    any.SetTexture(10, 4, &cubeTexture, nullptr);
    Prismel::TexEnv flatEnv;
    flatEnv.SetRequiredDimension(Prismel::kTexEnvDim2D);
    flatEnv.SetTexture(10, 4, &cubeTexture, nullptr);
    EXPECT_EQ(log.GetLines().size(), 1u);
    EXPECT_TRUE(log.Saw("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
}

// Arrays share one float storage, and distances from _Other show where _A lies. It starts at 2,
// behind the two floats of _Other. Growing from 4 to 8 floats moves it to the end, 2 + 4 = 6,
// without reusing its old place; shrinking to 2 leaves it at 6. Pointers are fetched again after
// each change, because growing storage may move.
TEST_F(PropertySheetTests, FloatArraysMoveOnlyWhenTheyGrow)
{
    Prismel::PropertySheet sheet;
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    sheet.SetFloatArray(ID("_Other"), 2, values);
    sheet.SetFloatArray(ID("_A"), 4, values);
    int32_t count = 0;
    const float* four = sheet.GetFloatArray(ID("_A"), count);
    EXPECT_EQ(count, 4);
    const ptrdiff_t startOfFour = four - sheet.GetFloatArray(ID("_Other"), count);
    EXPECT_EQ(startOfFour, 2);
    sheet.SetFloatArray(ID("_A"), 8, values);
    const float* eight = sheet.GetFloatArray(ID("_A"), count);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(eight - sheet.GetFloatArray(ID("_Other"), count), 6);
    sheet.SetFloatArray(ID("_A"), 2, values + 6);
    const float* two = sheet.GetFloatArray(ID("_A"), count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(two - sheet.GetFloatArray(ID("_Other"), count), 6);
    EXPECT_EQ(two[0], 7);
    EXPECT_EQ(sheet.GetFloatArray(ID("_Missing"), count), nullptr);
    EXPECT_FALSE(sheet.HasProperty(ID("_Missing")));
    EXPECT_TRUE(sheet.HasProperty(ID("_A")));
}

TEST_F(PropertySheetTests, ScaleAndOffsetKeepTheIdentityFlagAsGiven)
{
    Prismel::TexEnv env;
    env.SetScale(1.0000005f, 1);
    // The identity test has a small tolerance, so a scale of 1.0000005 still counts as 1.
    EXPECT_TRUE(env.m_IdentityMatrix);
    env.SetScale(2, 1);
    EXPECT_FALSE(env.m_IdentityMatrix);
    EXPECT_EQ(env.m_Matrix[0], 2);
    Prismel::TexEnv moved;
    moved.SetOffset(0.5f, 0);
    moved.SetOffset(0, 0);
    EXPECT_EQ(moved.m_Matrix[12], 0);
    // Going back to a zero offset restores the matrix but not the flag.
    EXPECT_FALSE(moved.m_IdentityMatrix);

    Prismel::TexEnv scaled;
    scaled.m_ResolvedTextureID = 3;
    scaled.m_TextureDimension = Prismel::kTexEnvDim2D;
    scaled.SetUVScale(0.5f, 1);
    Prismel::TexEnvBinding binding;
    scaled.PrepareBinding(2, -1, nullptr, binding);
    EXPECT_EQ(binding.matrix[0], 0.5f);
    EXPECT_EQ(binding.matrix[5], 1.0f);
    EXPECT_EQ(binding.unit, 2);
    EXPECT_EQ(binding.flags, 2); // dimension 2, identity bit cleared by the scale
    // The low bits of the flags hold the dimension and 0x100 marks an identity matrix, so 0x102 is
    // 2D with identity.
    Prismel::TexEnv plain;
    plain.PrepareBinding(0, -1, nullptr, binding);
    EXPECT_EQ(binding.flags, 0x102); // no texture: dimension becomes 2D; identity kept
}

// The sheet itself comes first, then the global sheet, the built-in values and the default; source
// tells which one answered. Index -1 stands for no property and yields 0 from no source.
TEST_F(PropertySheetTests, LookupsWalkSheetGlobalBuiltinDefault)
{
    Prismel::PropertySheet* global = Prismel::GetGlobalProperties();
    ASSERT_NE(global, nullptr);
    // Environments keep pointers to these elements. Room for both textures is reserved now, since
    // a reallocation at the second emplace_back would invalidate the first.
    m_Textures.reserve(2);
    Prismel::PropertySheet sheet;
    int source = -1;
    EXPECT_EQ(Prismel::ResolveFloatProperty(&sheet, -1, source), 0);
    EXPECT_EQ(source, Prismel::kPropertySourceNone);
    global->SetFloat(ID("_GlobalOnly"), 4);
    EXPECT_EQ(Prismel::ResolveFloatProperty(&sheet, ID("_GlobalOnly"), source), 4);
    EXPECT_EQ(source, Prismel::kPropertySourceGlobal);
    sheet.SetFloat(ID("_GlobalOnly"), 2);
    EXPECT_EQ(Prismel::ResolveFloatProperty(&sheet, ID("_GlobalOnly"), source), 2);
    EXPECT_EQ(source, Prismel::kPropertySourceSheet);
    Prismel::ResolveVectorProperty(&sheet, ID("_Time"), source);
    EXPECT_EQ(source, Prismel::kPropertySourceBuiltin);
    Prismel::ResolveVectorProperty(&sheet, ID("_Nowhere"), source);
    EXPECT_EQ(source, Prismel::kPropertySourceDefault);

    // Two matrices where four are wanted: neither sheet serves, the identity does.
    float two[32] = {};
    // 32 floats are two matrices of 16, so a request for four falls through to the default and a
    // request for two is served.
    sheet.SetFloatArray(ID("_Bones"), 32, two);
    int count = 0;
    const Matrix4x4f* m = Prismel::ResolveMatrixProperty(&sheet, ID("_Bones"), 4, count, source);
    EXPECT_EQ(source, Prismel::kPropertySourceDefault);
    EXPECT_EQ(count, 4);
    EXPECT_EQ((*m)[0], 1);
    Prismel::ResolveMatrixProperty(&sheet, ID("_Bones"), 2, count, source);
    EXPECT_EQ(source, Prismel::kPropertySourceSheet);
    EXPECT_EQ(count, 2);

    // A 2D property without a texture whose default name is a global 2D texture.
    Prismel::ParserProperty bump;
    bump.m_Name = "_Bump";
    bump.m_Type = Prismel::kParserPropTexture;
    bump.m_TextureDimension = kTexDim2D;
    bump.m_DefaultTexture = "_GlobalBump";
    FakeTexture& globalTexture = m_Textures.emplace_back(21, Prismel::kTexEnvDim2D);
    global->SetTexture(ID("_GlobalBump"), &globalTexture);
    sheet.AddTexEnv(ID("_Bump"), new Prismel::TexEnv(bump));
    const Prismel::TexEnv* found = Prismel::FindTexEnv(&sheet, ID("_Bump"), Prismel::kTexEnvDim2D, source);
    EXPECT_EQ(source, Prismel::kPropertySourceGlobal);
    EXPECT_EQ(found->m_ResolvedTextureID, 21);
    // Clearing the texture makes the environment resolve its default name again, which leads back
    // to global texture 21.
    sheet.GetTexEnv(ID("_Bump"))->SetTexture(0, 0, nullptr, nullptr);
    EXPECT_EQ(sheet.GetTexEnv(ID("_Bump"))->m_ResolvedTextureID, 21);

    // A cube map where 2D is wanted, and nothing else: the default 2D environment.
    FakeTexture& cube = m_Textures.emplace_back(22, 4);
    sheet.SetTexture(ID("_Env"), &cube);
    found = Prismel::FindTexEnv(&sheet, ID("_Env"), Prismel::kTexEnvDim2D, source);
    EXPECT_EQ(source, Prismel::kPropertySourceDefault);
    EXPECT_EQ(found, Prismel::GetDefaultTexEnv(Prismel::kTexEnvDim2D));
    global->SetTexture(ID("_GlobalBump"), nullptr);
}
} // namespace
