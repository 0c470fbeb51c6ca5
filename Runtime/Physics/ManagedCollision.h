#pragma once
// The managed Collision of a collision report, as the side its side flag names receives it:
// the other body and collider, the other body's velocity relative to the receiver's, and
// each contact with its normal turned away from the other side. Null without the managed
// classes.
#include "Runtime/Mono/MonoTypes.h"

#include "Runtime/Core/Math/Vector3.h"

struct CollisionReport;
class CharacterController;
class Collider;

MonoObject* ConvertCollisionToManaged(const CollisionReport& report);
// The managed ControllerColliderHit of a shape a character controller's move touched; null
// without the managed class.
MonoObject* NewControllerColliderHit(CharacterController& controller, Collider* collider,
                                     const Vector3f& point, const Vector3f& normal, const Vector3f& direction,
                                     float length);
