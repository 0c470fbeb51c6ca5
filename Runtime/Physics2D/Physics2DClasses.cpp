/*
 * Announces the 2D physics classes in one fixed sequence, from the settings and the rigidbody
 * through colliders and joints to the material; a new class needs its own call here.
 */
#include "Runtime/Physics2D/Physics2D.h"

void RegisterPhysics2DClasses()
{
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    RegisterClass_Collider2D();
    RegisterClass_CircleCollider2D();
    RegisterClass_PolygonCollider2D();
    RegisterClass_PolygonColliderBase2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_Joint2D();
    RegisterClass_AnchoredJoint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_WheelJoint2D();
    RegisterClass_PhysicsMaterial2D();
}
