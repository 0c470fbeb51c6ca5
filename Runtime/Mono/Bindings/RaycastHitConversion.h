#pragma once
// Hit lists of the 3D ray queries as the managed "RaycastHit" arrays scripts receive.
#include <vector>

#include <mono/metadata/object.h>

#include "Runtime/Physics/RaycastHit.h"

// A managed array of "RaycastHit" with one element per hit, in list order: the records are
// copied and each collider becomes its managed object. Null when the managed class is missing
// or its layout differs from the record's.
MonoArray* ConvertRaycastHitsToArray(const std::vector<RaycastHit>& hits);
