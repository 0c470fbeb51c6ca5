#pragma once
// The 2D physics subsystem's front header.
//
// World and manager: Physics2DManager.h (module creation, stepping, write-back, interpolation).
// Settings: Physics2DSettings.h (gravity, iterations, collision matrix, default material).
// Colliders: Collider2D.h (base, fixtures), BoxCollider2D.h, CircleCollider2D.h, EdgeCollider2D.h,
// PolygonCollider2D.h (tessellated outlines).
// Contacts: CollisionListener2D.h (pair records, script messages, contact filter).
// Bodies: Rigidbody2D.h. Joints: Joint2D.h (bases), Joints2D.h (distance, spring, hinge, slider,
// wheel). Materials: PhysicsMaterial2D.h.
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

// Registers the 2D physics classes in their module's order.
void RegisterPhysics2DClasses();
