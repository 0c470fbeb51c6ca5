#pragma once
// The awake queue under the name the object model's own code knows it by.
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"

typedef ObjectAwakeQueue AwakeFromLoadQueue;
