// The sub module: the three lists of sub-emitters packed from the references that resolve, and
// the birth timing that starts and stops a child's emission by the parent particle's age.
#include <gtest/gtest.h>

#include "Particles/ParticleTestSupport.h"

class SubModuleTests : public ParticleFixture
{
};

TEST_F(SubModuleTests, ListsPackTheReferencesThatResolve)
{
    ParticleSystem* a = NewSystem("a");
    ParticleSystem* b = NewSystem("b");
    SubModule sub;
    sub.emitters[kSubEmitterBirth][1] = PPtr<ParticleSystem>(a);
    sub.emitters[kSubEmitterDeath][0] = PPtr<ParticleSystem>(b);
    sub.emitters[kSubEmitterDeath][1] = PPtr<ParticleSystem>(a);
    ParticleSystem* two[2];
    EXPECT_EQ(sub.GetSubEmitters(kSubEmitterBirth, two), 1);
    EXPECT_EQ(two[0], a) << "the second reference is birth index 0";
    EXPECT_EQ(sub.CountSubEmitters(kSubEmitterCollision), 0);
    EXPECT_EQ(sub.CountSubEmitters(3), 0);
    ParticleSystem* six[6];
    ASSERT_EQ(sub.GetAllSubEmitters(six), 3);
    EXPECT_EQ(six[0], a);
    EXPECT_EQ(six[1], b);
    EXPECT_EQ(six[2], a);
    EXPECT_EQ(six[3], nullptr);
    // A destroyed child drops out and the next one moves up.
    Object::Delete(b);
    ASSERT_EQ(sub.GetAllSubEmitters(six), 2);
    EXPECT_EQ(six[1], a);
}

TEST_F(SubModuleTests, ABirthChildEmitsOnlyWhileTheParentsAgeIsInsideItsCycle)
{
    ParticleSystem* parent = NewSystem("parent");
    parent->GetSettings().moveWithTransform = false;
    parent->m_InitialModule.startLifetime.SetScalar(3.0f);
    parent->m_InitialModule.startSpeed.SetScalar(0.0f);
    Burst(parent, 0, 0.0f, 1);
    ParticleSystem* child = NewSystem("child");
    child->GetSettings().moveWithTransform = false;
    child->GetSettings().startDelay = 0.5f;
    child->GetSettings().looping = false;
    child->GetSettings().lengthInSec = 1.0f;
    child->m_EmissionModule.rate.SetScalar(50.0f);
    child->m_InitialModule.startLifetime.SetScalar(10.0f);
    parent->m_SubModule->SetEnabled(true);
    parent->m_SubModule->emitters[kSubEmitterBirth][0] = PPtr<ParticleSystem>(child);
    parent->Play();
    auto childCount = [&] { return child->GetParticleCount() + child->GetPendingParticles().GetCount(); };
    // Frames of 0.02 s: the parent particle is born at the end of the first.
    Frames(parent, 20, 0.02f);
    EXPECT_EQ(childCount(), 0u) << "age 0.38: still inside the start delay";
    Frames(parent, 10, 0.02f);
    const size_t early = childCount();
    EXPECT_GT(early, 0u) << "age 0.58";
    Frames(parent, 70, 0.02f);
    const size_t full = childCount();
    EXPECT_NEAR(double(full), 50.0, 3.0) << "one second of 50 per second";
    Frames(parent, 20, 0.02f);
    EXPECT_EQ(childCount(), full) << "past the delay and the child's length: no more";
}
