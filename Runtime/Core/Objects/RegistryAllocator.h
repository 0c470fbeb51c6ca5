#pragma once
// Allocator of the object registry's containers: their memory is accounted under the
// BaseObject label like the objects themselves.
#include "Runtime/Core/Memory/LabelledAllocator.h"

template <class T> using RegistryAllocator = LabelledAllocator<T, kMemBaseObject>;
