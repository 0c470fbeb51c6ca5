// LOD groups and their selection: the records the manager fills, the masks and fades a camera
// gets (distance, screen size, maximum level, fade band, orthographic), the stamps in the
// renderers' scene entries, and what real cameras draw on Mesa at both sides of each switch.
#include <cmath>

#include "Player/Serialize/SerializeTestSupport.h"
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Rendering/MeshRenderer.h"

namespace
{
const bool g_LODGroupRealClasses = UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
                                   UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                                   UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                                   UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
                                   UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
                                   UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
                                   UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
                                   UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
                                   UseRealClassForTests(ClassID_LODGroup, &RegisterClass_LODGroup);

using Vantu::GameObject;

const uint32_t kBlack = RGBA(0, 0, 0, 255), kRed = RGBA(255, 0, 0, 255), kGreen = RGBA(0, 255, 0, 255);

class LODGroupTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        RendererDrawFixture::SetUp();
        ASSERT_NE(GetLODGroupManagerPtr(), nullptr);
        ASSERT_EQ(GetLODGroupManagerPtr()->GetRecordCount(), 1);
    }
    void TearDown() override
    {
        LODGroupManager* manager = GetLODGroupManagerPtr();
        manager->SetLODBias(1.0f);
        manager->SetMaximumLODLevel(0);
        RendererDrawFixture::TearDown();
        EXPECT_EQ(manager->GetRecordCount(), 1);
    }

    // A quad of one colour, 1 unit wide, centred on the origin.
    MeshRenderer* NewQuad(const char* fragment, bool activate = true)
    {
        if (!m_Quad)
        {
            m_Quad = static_cast<Mesh*>(Make(ClassID_Mesh));
            const Vector3f positions[4] = {
                {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
            const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
            m_Quad->SetVertices(positions, 4);
            EXPECT_TRUE(m_Quad->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
        }
        GameObject* go = NewGameObject("quad", nullptr, {}, false);
        MeshRenderer* renderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
        go->AddComponentInternal(renderer);
        renderer->SetSharedMesh(m_Quad);
        renderer->SetMaterial(NewMaterial(fragment), 0);
        if (activate)
            go->Activate();
        return renderer;
    }

    // A group on its own game object; levels[i] lists the renderers of level i.
    LODGroup* NewGroup(std::initializer_list<float> heights,
                       std::initializer_list<std::initializer_list<Renderer*>> levels = {},
                       const Vector3f& position = Vector3f(0, 0, 0), bool activate = true)
    {
        GameObject* go = NewGameObject("group", nullptr, {}, false);
        LODGroup* group = MakeReset<LODGroup>(ClassID_LODGroup);
        go->AddComponentInternal(group);
        go->GetTransform()->SetPosition(position);
        std::vector<LOD> lods(heights.size());
        size_t i = 0;
        for (float height : heights)
            lods[i++].screenRelativeHeight = height;
        i = 0;
        for (const auto& level : levels)
        {
            for (Renderer* renderer : level)
            {
                LODRenderer reference;
                reference.renderer = renderer;
                lods[i].renderers.push_back(reference);
            }
            ++i;
        }
        group->SetLODs(lods.data(), int(lods.size()));
        if (activate)
            go->Activate();
        return group;
    }

    static SceneEntry& Entry(Renderer* renderer)
    {
        return GetSceneRegistryPtr()->GetEntry(renderer->GetSceneHandle());
    }

    // Masks and fades of every record for a camera at `position`.
    static CullSetup Perspective(const Vector3f& position, float fov = 60)
    {
        CullSetup setup;
        setup.position = position;
        setup.fieldOfView = fov;
        return setup;
    }
    static std::vector<uint8_t> Masks(const CullSetup& setup, std::vector<float>* fades = nullptr)
    {
        LODGroupManager* manager = GetLODGroupManagerPtr();
        std::vector<uint8_t> masks(size_t(manager->GetRecordCount()));
        std::vector<float> f(masks.size());
        manager->CalculateLODMasks(setup, masks.data(), f.data());
        if (fades)
            *fades = f;
        return masks;
    }

    Mesh* m_Quad = nullptr;
};

TEST_F(LODGroupTests, RecordsHoldTheLevelDistancesTheCullDistanceAndTheFadeBand)
{
    LODGroup* group = NewGroup({0.6f, 0.3f, 0.1f});
    ASSERT_EQ(group->GetManagerIndex(), 1);
    const LODGroupRecord& record = GetLODGroupManagerPtr()->GetRecord(1);
    EXPECT_EQ(record.levelCount, 3);
    EXPECT_NEAR(record.distances[0], 1.6667f, 1e-4f);
    EXPECT_NEAR(record.distances[1], 3.3333f, 1e-4f);
    EXPECT_NEAR(record.distances[2], 10.0f, 1e-4f);
    EXPECT_NEAR(record.cullDistanceSqr, 100.0f, 1e-3f);
    EXPECT_EQ(record.fadeDistance, 0.0f);
    EXPECT_EQ(record.group, group);

    // With a transition height of 0.1 the band is 1 / 0.5 - 1 / 0.6 wide; at d(0) - 0.1 this level
    // and the next are drawn, 0.3 of the way through the band.
    group->SetScreenRelativeTransitionHeight(0.1f);
    EXPECT_NEAR(GetLODGroupManagerPtr()->GetRecord(1).fadeDistance, 0.33333f, 1e-4f);
    // F = 2 tan(fov / 2) = 1 at this field of view: camera distances are relative distances.
    const float fov = std::atan(0.5f) * 360 / 3.1415927f;
    std::vector<float> fades;
    EXPECT_EQ(Masks(Perspective(Vector3f(0, 0, 1.6667f - 0.1f), fov), &fades)[1], 0b11);
    EXPECT_NEAR(fades[1], 0.3f, 1e-3f);
    EXPECT_EQ(Masks(Perspective(Vector3f(0, 0, 1.0f), fov), &fades)[1], 0b1);
    EXPECT_EQ(fades[1], 1.0f);
    // The last level fading: its bit and the bit of a level that does not exist.
    EXPECT_EQ(Masks(Perspective(Vector3f(0, 0, 9.95f), fov))[1], 0b1100);
    // Past the cull distance nothing is drawn.
    EXPECT_EQ(Masks(Perspective(Vector3f(0, 0, 10.5f), fov), &fades)[1], 0);
    EXPECT_EQ(fades[1], 0.0f);
}

TEST_F(LODGroupTests, SelectionFollowsDistanceBiasMaximumLevelAndOrthographicSize)
{
    NewGroup({0.6f, 0.3f, 0.1f}, {}, Vector3f(0, 0, 0));
    NewGroup({0.6f, 0.3f, 0.1f}, {}, Vector3f(0, 0, 50));
    const float fov = std::atan(0.5f) * 360 / 3.1415927f;
    struct Case
    {
        float distance, bias;
        int maximumLevel;
        uint8_t mask;
    };
    const Case cases[] = {
        {1.6f, 1, 0, 0b1},   {1.7f, 1, 0, 0b10},  {3.3f, 1, 0, 0b10}, {3.4f, 1, 0, 0b100},
        {9.9f, 1, 0, 0b100}, {10.1f, 1, 0, 0},    {1.7f, 2, 0, 0b1},  {3.4f, 2, 0, 0b10},
        {0.1f, 1, 1, 0b10},  {3.4f, 1, 1, 0b100}, {0.1f, 1, 3, 0},
    };
    LODGroupManager* manager = GetLODGroupManagerPtr();
    for (const Case& c : cases)
    {
        manager->SetLODBias(c.bias);
        manager->SetMaximumLODLevel(c.maximumLevel);
        const std::vector<uint8_t> masks = Masks(Perspective(Vector3f(0, 0, -c.distance), fov));
        EXPECT_EQ(masks[0], 0);
        EXPECT_EQ(masks[1], c.mask) << c.distance << " bias " << c.bias << " max " << c.maximumLevel;
    }
    manager->SetLODBias(1);
    manager->SetMaximumLODLevel(0);
    // Orthographic: the same level for groups of one size whatever their distance.
    CullSetup ortho;
    ortho.orthographic = true;
    ortho.orthographicSize = 1.0f;
    std::vector<uint8_t> masks = Masks(ortho);
    EXPECT_EQ(masks[1], 0b10);
    EXPECT_EQ(masks[2], 0b10);
    ortho.orthographicSize = 0.8f;
    masks = Masks(ortho);
    EXPECT_EQ(masks[1], 0b1);
    EXPECT_EQ(masks[2], 0b1);
}

TEST_F(LODGroupTests, RemovingARecordMovesTheLastOneAndRestampsItsRenderers)
{
    MeshRenderer* a = NewQuad("vec4(1.0)");
    MeshRenderer* c = NewQuad("vec4(1.0)");
    Renderer::ProcessPendingRegistrations();
    LODGroup* first = NewGroup({0.5f}, {{a}});
    NewGroup({0.5f});
    LODGroup* last = NewGroup({0.5f}, {{c}});
    EXPECT_EQ(Entry(c).lodGroup, 3);
    first->GetGameObject()->Deactivate(Vantu::kNormalDeactivate);
    EXPECT_EQ(first->GetManagerIndex(), -1);
    EXPECT_EQ(GetLODGroupManagerPtr()->GetRecordCount(), 3);
    EXPECT_EQ(last->GetManagerIndex(), 1);
    EXPECT_EQ(Entry(c).lodGroup, 1);
    EXPECT_EQ(GetLODGroupManagerPtr()->GetRecord(1).group, last);
    // The renderers of a group that left are no longer stamped.
    EXPECT_EQ(a->GetLODGroup(), nullptr);
    EXPECT_EQ(Entry(a).lodIndexMask, 0);
    // The group with the highest index just drops the last record.
    last->GetGameObject()->Deactivate(Vantu::kNormalDeactivate);
    EXPECT_EQ(GetLODGroupManagerPtr()->GetRecordCount(), 2);
}

TEST_F(LODGroupTests, RenderersAreStampedWithTheirLevelsWhenTheyRegisterOrEnterLater)
{
    MeshRenderer* both = NewQuad("vec4(1.0)");
    MeshRenderer* other = NewQuad("vec4(1.0)");
    Renderer::ProcessPendingRegistrations();
    LODGroup* group = NewGroup({0.6f, 0.3f, 0.1f}, {{both}, {other}, {both}});
    EXPECT_EQ(both->GetLODGroup(), group);
    EXPECT_EQ(Entry(both).lodGroup, 1);
    EXPECT_EQ(Entry(both).lodIndexMask, 0b101);
    EXPECT_EQ(Entry(other).lodIndexMask, 0b10);
    EXPECT_EQ(group->GetRegisteredRendererCount(), 2);

    // A renderer that leaves the scene and comes back asks its group.
    both->GetGameObject()->Deactivate(Vantu::kNormalDeactivate);
    both->GetGameObject()->Activate();
    Renderer::ProcessPendingRegistrations();
    EXPECT_EQ(Entry(both).lodGroup, 1);
    EXPECT_EQ(Entry(both).lodIndexMask, 0b101);

    // A second group claiming it: warned about, and the renderer stays with the first.
    m_Log.Take();
    LODGroup* second = NewGroup({0.5f}, {{other}});
    EXPECT_EQ(other->GetLODGroup(), group);
    EXPECT_EQ(second->GetRegisteredRendererCount(), 0);
    bool warned = false;
    for (const std::string& line : m_Log.Take())
        warned |= line.find("is registered with more than one LODGroup ('group' and 'group').") !=
                  std::string::npos;
    EXPECT_TRUE(warned);

    // A destroyed renderer leaves the group's list; a destroyed group leaves no pointer behind.
    DestroyGameObjectHierarchy(*other->GetGameObject());
    EXPECT_EQ(group->GetRegisteredRendererCount(), 1);
    DestroyGameObjectHierarchy(*group->GetGameObject());
    EXPECT_EQ(both->GetLODGroup(), nullptr);
    EXPECT_EQ(Entry(both).lodIndexMask, 0);
}

TEST_F(LODGroupTests, ConsistencyCutsNineLevelsToEight)
{
    LODGroup* group = NewGroup({0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f});
    EXPECT_EQ(group->GetLODCount(), 8);
    EXPECT_EQ(GetLODGroupManagerPtr()->GetRecord(group->GetManagerIndex()).levelCount, 8);
}

// The stored form ends on the enabled byte, with no padding after it: bytes written in it read
// back whole and stop there.
TEST_F(LODGroupTests, TheStoredFormEndsOnTheEnabledByte)
{
    LODGroup* group = NewGroup({0.5f}, {}, Vector3f(0, 0, 0), false);
    group->SetSize(2.0f);
    group->SetScreenRelativeTransitionHeight(0.25f);
    group->SetEnabled(false);
    dynamic_array<uint8_t> bytes = WriteToBytes(*group);
    // The component's game object (8), the reference point (12), the size, the transition height,
    // one level (count, height, no renderers) and the enabled byte.
    ASSERT_EQ(bytes.size(), 8u + 12 + 4 + 4 + 4 + 4 + 4 + 1);
    EXPECT_EQ(bytes.back(), 0);
    LODGroup* copy = MakeReset<LODGroup>(ClassID_LODGroup);
    EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_FLOAT_EQ(copy->GetSize(), 2.0f);
    EXPECT_FLOAT_EQ(copy->GetScreenRelativeTransitionHeight(), 0.25f);
    ASSERT_EQ(copy->GetLODCount(), 1);
    EXPECT_FLOAT_EQ(copy->GetLOD(0).screenRelativeHeight, 0.5f);
}

// A perspective camera at z = -5 looking down +z at the quads, with a group of size 1 whose
// reference point is `distance` in front of the camera: level 0 (red) up to 1 / 0.6 / F and
// level 1 (green) up to 1 / 0.3 / F, with F = 2 tan 30 degrees; nothing beyond.
TEST_F(LODGroupTests, CamerasDrawTheLevelOfTheirDistanceOnBothSidesOfEachSwitch)
{
    Camera* camera = NewCamera();
    camera->SetOrthographic(false);
    camera->SetFieldOfView(60);
    MeshRenderer* red = NewQuad("vec4(1.0, 0.0, 0.0, 1.0)");
    MeshRenderer* green = NewQuad("vec4(0.0, 1.0, 0.0, 1.0)");
    LODGroup* group = NewGroup({0.6f, 0.3f}, {{red}, {green}});
    const float f = 2 * std::tan(3.1415927f / 6);
    const float switch0 = 1 / 0.6f / f, switch1 = 1 / 0.3f / f;
    struct Case
    {
        float distance;
        uint32_t color;
    };
    for (const Case& c : {Case{switch0 - 0.05f, kRed}, Case{switch0 + 0.05f, kGreen},
                          Case{switch1 - 0.05f, kGreen}, Case{switch1 + 0.05f, kBlack}})
    {
        group->GetGameObject()->GetTransform()->SetPosition(Vector3f(0, 0, -5 + c.distance));
        DrawFrame();
        EXPECT_EQ(Pixel(16, 16), c.color) << c.distance;
    }
    // A disabled group draws none of its renderers.
    group->GetGameObject()->GetTransform()->SetPosition(Vector3f(0, 0, -4));
    group->SetEnabled(false);
    EXPECT_EQ(group->GetManagerIndex(), 0);
    DrawFrame();
    EXPECT_EQ(Pixel(16, 16), kBlack);
    group->SetEnabled(true);
    DrawFrame();
    EXPECT_EQ(Pixel(16, 16), kRed);
}

// Inside the fade band before a switch the cull keeps both levels; the group's fade value is in
// the set-up, and every visible entry starts with fade 0.
TEST_F(LODGroupTests, TheCullKeepsBothLevelsInTheFadeBandWithTheirFade)
{
    Camera* camera = NewCamera();
    camera->SetOrthographic(false);
    camera->SetFieldOfView(60);
    MeshRenderer* red = NewQuad("vec4(1.0, 0.0, 0.0, 1.0)");
    MeshRenderer* green = NewQuad("vec4(0.0, 1.0, 0.0, 1.0)");
    MeshRenderer* plain = NewQuad("vec4(1.0)");
    LODGroup* group = NewGroup({0.6f, 0.3f}, {{red}, {green}});
    group->SetScreenRelativeTransitionHeight(0.1f);
    const float f = 2 * std::tan(3.1415927f / 6);
    // Relative distance d(0) - 0.1 with a band 1 / 0.5 - 1 / 0.6 wide: 0.3 of the way.
    const float distance = (1 / 0.6f - 0.1f) / f;
    group->GetGameObject()->GetTransform()->SetPosition(Vector3f(0, 0, -5 + distance));
    Renderer::ProcessPendingRegistrations();
    CullOutput output;
    PrepareCullSetup(*camera, output.setup);
    CullScene(output.setup, output);
    float redFade = -1, greenFade = -1, plainFade = -1;
    for (const VisibleEntry& entry : output.visibleEntries)
    {
        if (entry.renderer == static_cast<BaseRenderer*>(red))
            redFade = entry.lodFade;
        if (entry.renderer == static_cast<BaseRenderer*>(green))
            greenFade = entry.lodFade;
        if (entry.renderer == static_cast<BaseRenderer*>(plain))
            plainFade = entry.lodFade;
    }
    EXPECT_EQ(redFade, 0.0f);
    EXPECT_EQ(greenFade, 0.0f);
    // A renderer of no group is never dropped.
    EXPECT_EQ(plainFade, 0.0f);
    ASSERT_GT(output.setup.lodMaskCount, group->GetManagerIndex());
    EXPECT_EQ(output.setup.lodMasks[group->GetManagerIndex()], 3);
    EXPECT_NEAR(output.setup.lodFades[group->GetManagerIndex()], 0.3f, 1e-3f);
}

// The fixture's orthographic camera is 4 units high: F = 4, so level 0 shows while the group's
// world size is above 0.6 x 4 and level 1 while it is above 0.3 x 4. Scaling the group's
// transform changes its size.
TEST_F(LODGroupTests, CamerasDrawTheLevelOfTheGroupsScreenSizeOnBothSidesOfEachSwitch)
{
    NewCamera();
    MeshRenderer* red = NewQuad("vec4(1.0, 0.0, 0.0, 1.0)");
    MeshRenderer* green = NewQuad("vec4(0.0, 1.0, 0.0, 1.0)");
    LODGroup* group = NewGroup({0.6f, 0.3f}, {{red}, {green}});
    struct Case
    {
        float size;
        uint32_t color;
    };
    for (const Case& c : {Case{2.45f, kRed}, Case{2.35f, kGreen}, Case{1.25f, kGreen}, Case{1.15f, kBlack}})
    {
        group->GetGameObject()->GetTransform()->SetLocalScale(Vector3f(c.size, 1, 1));
        DrawFrame();
        EXPECT_EQ(At(0, 0), c.color) << c.size;
    }
    // The bias scales the size the camera sees.
    GetLODGroupManagerPtr()->SetLODBias(2);
    DrawFrame();
    EXPECT_EQ(At(0, 0), kGreen);
}
} // namespace
