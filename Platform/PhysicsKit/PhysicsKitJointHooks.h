#pragma once
// What the kit's scene and actor code and its joint code owe each other: the Bullet objects
// behind a scene and an actor, and the points of a scene's life at which the joints act.
// Inside the kit only.
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace Platform
{
namespace PhysicsKit
{
class Scene;
class Actor;

btDiscreteDynamicsWorld& BulletWorldOf(Scene& scene);
btRigidBody& BulletBodyOf(Actor& actor);

// Before the actor's body goes: its joints let go of it (they stay, exerting nothing, until
// loaded again or released).
void JointsOnActorReleased(Scene& scene, Actor& actor);
// Before the scene goes: every joint is released.
void JointsOnSceneReleased(Scene& scene);
// Around the Bullet step: the distance springs push before it; breaks are found after it.
void JointsBeforeStep(Scene& scene, float dt);
void JointsAfterStep(Scene& scene, float dt);
// While results are fetched: the breaks of the last step are reported.
void JointsDeliverBreaks(Scene& scene);
} // namespace PhysicsKit
} // namespace Platform
