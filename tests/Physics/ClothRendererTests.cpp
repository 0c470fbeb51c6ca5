// The cloth renderer on Mesa: an interactive cloth laid flat (edge-on to the camera) falls from
// the collider that holds one edge and is drawn where it hangs, read back from the frame; the
// renderer pauses the cloth out of view unless told not to; without a cloth it draws nothing.
#include "Physics/ClothTestSupport.h"
#include "Rendering/RendererTestSupport.h"

using Vantu::GameObject;
namespace Kit = Platform::PhysicsKit;

namespace
{
const bool g_ClothRendererRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_Cloth, &RegisterClass_Cloth) &&
    UseRealClassForTests(ClassID_InteractiveCloth, &RegisterClass_InteractiveCloth) &&
    UseRealClassForTests(ClassID_ClothRenderer, &RegisterClass_ClothRenderer);

const uint32_t kBlack = RGBA(0, 0, 0, 255);
const uint32_t kRed = RGBA(255, 0, 0, 255);

class ClothRendererDrawTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        RendererDrawFixture::SetUp();
        manager = static_cast<PhysicsManager*>(Make(ClassID_PhysicsManager));
        ASSERT_NE(manager, nullptr);
        manager->Reset();
        GlobalManagerTable::SetSlot(kPhysicsManagerSlot, manager);
        manager->AwakeAfterLoad(0);
    }
    void TearDown() override
    {
        RendererDrawFixture::TearDown();
        GlobalManagerTable::SetSlot(kPhysicsManagerSlot, nullptr);
        meshes.DeleteAll();
    }

    // A 2 x 2 cloth lying flat at y = 1.5 (from z = 0 towards the camera), its far edge inside
    // a thin static box, drawn in red.
    InteractiveCloth* NewHangingCloth(ClothRenderer** rendererOut = nullptr)
    {
        GameObject* holder = NewGameObject("holder");
        holder->GetTransform()->SetPosition(Vector3f(0, 1.5f, 0));
        BoxCollider* box = MakeReset<BoxCollider>(ClassID_BoxCollider);
        holder->AddComponentInternal(box);
        box->SetSize(Vector3f(3, 0.02f, 0.1f));

        GameObject* go = NewGameObject("cloth", nullptr, {}, false);
        go->GetTransform()->SetPosition(Vector3f(0, 1.5f, 0));
        go->GetTransform()->SetLocalEulerAngles(Vector3f(90, 0, 0));
        InteractiveCloth* cloth = MakeReset<InteractiveCloth>(ClassID_InteractiveCloth);
        go->AddComponentInternal(cloth);
        cloth->m_Mesh = meshes.NewGrid(8, 8, -1, 0, 2, 2);
        cloth->m_Thickness = 0.05f;
        cloth->m_Damping = 0.05f;
        cloth->m_AttachedColliders.push_back(ClothAttachment{box, false, false});
        ClothRenderer* renderer = MakeReset<ClothRenderer>(ClassID_ClothRenderer);
        go->AddComponentInternal(renderer);
        go->Activate();
        cloth->AwakeAfterLoad(0);
        renderer->AwakeAfterLoad(0);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)"), 0);
        if (rendererOut)
            *rendererOut = renderer;
        return cloth;
    }
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }

    PhysicsManager* manager = nullptr;
    ClothMeshes meshes;
};

TEST_F(ClothRendererDrawTests, DrawsTheClothWhereItHangs)
{
    NewCamera();
    ClothRenderer* renderer = nullptr;
    InteractiveCloth* cloth = NewHangingCloth(&renderer);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(Kit::GetAttachedParticleCount(*cloth->GetKitCloth()), 9u);
    // Edge-on: nothing below the holder.
    DrawFrame();
    EXPECT_EQ(At(0, 0.5f), kBlack);
    EXPECT_EQ(At(0, -0.25f), kBlack);

    Step(250);
    EXPECT_GT(DrawFrame(), 0);
    ASSERT_TRUE(AllFinite(cloth->m_Vertices, cloth->m_NumVertices));
    // Hanging about 2 units down from y = 1.5, between x = -1 and 1.
    for (float y : {1.0f, 0.5f, 0.0f})
        for (float x : {-0.75f, 0.0f, 0.75f})
            EXPECT_EQ(At(x, y), kRed) << x << ", " << y;
    EXPECT_EQ(At(0, -1.25f), kBlack);
    EXPECT_EQ(At(1.5f, 0.5f), kBlack);
    EXPECT_EQ(At(-1.5f, 0.5f), kBlack);
    // The buffer holds what the shader asked for that the cloth has; the renderer's bounds are
    // the cloth's.
    EXPECT_EQ(renderer->GetChannelsInBuffer(), 1u | 4u);
    // Exactly what is asked and available: a pass without positions gets none.
    renderer->FillVertexBuffer(2u | 8u);
    EXPECT_EQ(renderer->GetChannelsInBuffer(), 2u);
    EXPECT_EQ(renderer->GetMissingChannels(), 8u);
    renderer->FillVertexBuffer(1u | 4u);
    // A fill whose stream cannot be mapped (none of the asked channels exists, so stream 0 has
    // nothing to map) stops, and the buffer keeps the channels it had.
    renderer->FillVertexBuffer(8u);
    EXPECT_EQ(renderer->GetChannelsInBuffer(), 1u | 4u);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    EXPECT_NEAR(bounds.GetMin().y, -0.5f, 0.3f);
    EXPECT_NEAR(bounds.GetMax().y, 1.5f, 0.01f);
}

TEST_F(ClothRendererDrawTests, PausesTheClothOutOfViewUnlessToldNotTo)
{
    Camera* camera = NewCamera();
    ClothRenderer* pausing = nullptr;
    ClothRenderer* running = nullptr;
    Kit::Cloth* paused = NewHangingCloth(&pausing)->GetKitCloth();
    Kit::Cloth* free = NewHangingCloth(&running)->GetKitCloth();
    ASSERT_TRUE(paused && free);
    running->SetPauseWhenNotVisible(false);
    DrawFrame();
    EXPECT_FALSE(Kit::IsSleeping(*paused));
    EXPECT_FALSE(Kit::IsSleeping(*free));
    camera->GetGameObject()->GetTransform()->SetPosition(Vector3f(100, 0, -5));
    DrawFrame();
    EXPECT_TRUE(Kit::IsSleeping(*paused));
    EXPECT_TRUE(pausing->IsPaused());
    EXPECT_FALSE(Kit::IsSleeping(*free));
    EXPECT_FALSE(running->IsPaused());
    camera->GetGameObject()->GetTransform()->SetPosition(Vector3f(0, 0, -5));
    DrawFrame();
    EXPECT_FALSE(Kit::IsSleeping(*paused));
}

TEST_F(ClothRendererDrawTests, WithoutAClothDrawsNothing)
{
    NewCamera();
    GameObject* go = NewGameObject("lonely");
    ClothRenderer* renderer = MakeReset<ClothRenderer>(ClassID_ClothRenderer);
    go->AddComponentInternal(renderer);
    renderer->AwakeAfterLoad(0);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)"), 0);
    DrawFrame();
    EXPECT_EQ(renderer->GetChannelsInBuffer(), 0u);
    EXPECT_EQ(At(0, 0), kBlack);
    renderer->BecameInvisible();
    EXPECT_FALSE(renderer->IsPaused());
}
} // namespace
