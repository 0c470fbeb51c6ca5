// The object model's headers, which most engine files include, on top of the standard ones.
#pragma once
#include "cmake/PrecompiledStandard.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/Log.h"
