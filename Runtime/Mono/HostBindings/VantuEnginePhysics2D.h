#pragma once
// The managed Collision2D of one contact record, as the side the record names receives it
// (the other side's rigidbody and collider, the normal and relative velocity turned towards the
// receiver). Null without the managed classes.
#include "Runtime/Mono/MonoTypes.h"

struct ContactEntry2D;

MonoObject* BuildCollision2D(const ContactEntry2D& record);
